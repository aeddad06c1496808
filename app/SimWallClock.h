// The phone's local clock during a visit: the scenario's start instant (site.startUtcMillis) plus the
// visit's scenario time, in the scenario's zone (site.utcOffsetMinutes, UTC by default). vessa-sim installs
// it as the process-wide wall clock for the run, so whatever the app reads as the time of day (the sun, the
// clock and fireworks of the content, log time stamps) follows the simulated visit, on any machine. The main
// thread moves it before each frame; any thread may read it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/WallClock.h"

namespace vessa::app {

class SimWallClock : public platform::engine::WallClock {
 public:
  SimWallClock(std::int64_t startUtcMillis, int utcOffsetMinutes);

  // Main thread: the clock now reads start + `scenarioSeconds`.
  void SetScenarioSeconds(double scenarioSeconds);

  std::int64_t UtcNowTicks() const override { return utcTicks_.load(); }
  int UtcOffsetMinutesAt(std::int64_t) const override { return offsetMinutes_; }
  std::string zoneName() const override { return zoneName_; }

  // Installs a clock as the process-wide one while it lives, then puts the previous one back.
  class Scope {
   public:
    explicit Scope(std::shared_ptr<SimWallClock> clock);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    SimWallClock& clock() const { return *clock_; }

   private:
    std::shared_ptr<SimWallClock> clock_;
    std::shared_ptr<platform::engine::WallClock> previous_;
  };

 private:
  std::int64_t startTicks_;
  int offsetMinutes_;
  std::string zoneName_;
  std::atomic<std::int64_t> utcTicks_;
};

}  // namespace vessa::app
