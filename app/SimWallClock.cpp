/*
 * Turns scenario seconds into UTC ticks held in an atomic, and lets a Scope swap the process-wide
 * clock.
 */
#include "app/SimWallClock.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace vessa::app {

// The sign is written separately, hence the absolute values: -210 minutes gives "UTC-03:30".
SimWallClock::SimWallClock(std::int64_t startUtcMillis, int utcOffsetMinutes)
    : startTicks_(kUnixEpochTicks + startUtcMillis * kTicksPerMillisecond),
      offsetMinutes_(utcOffsetMinutes),
      zoneName_(utcOffsetMinutes == 0
                    ? "UTC"
                    : fmt::format("UTC{}{:02}:{:02}", utcOffsetMinutes < 0 ? '-' : '+',
                                  std::abs(utcOffsetMinutes) / 60, std::abs(utcOffsetMinutes) % 60)),
      utcTicks_(startTicks_) {}

void SimWallClock::SetScenarioSeconds(double scenarioSeconds) {
  // Computed from the start each time, so rounding errors do not add up over frames.
  utcTicks_.store(startTicks_ + static_cast<std::int64_t>(std::llround(scenarioSeconds * kTicksPerSecond)));
}

SimWallClock::Scope::Scope(std::shared_ptr<SimWallClock> clock)
    : clock_(std::move(clock)), previous_(platform::engine::WallClock::SetCurrent(clock_)) {}

SimWallClock::Scope::~Scope() {
  platform::engine::WallClock::SetCurrent(previous_);
}

}  // namespace vessa::app
