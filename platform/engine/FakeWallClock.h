// FakeWallClock: a settable wall clock for tests: a chosen instant and a fixed-offset time zone; it
// moves only when told (Advance) or by a fixed step on every reading. Any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "platform/engine/WallClock.h"

namespace platform::engine {

class FakeWallClock : public WallClock {
 public:
  // Starts at the given UTC ticks (default 2026-01-01 00:00 UTC) in zone `zoneName` at `offsetMinutes`.
  explicit FakeWallClock(int64_t utcTicks = TicksFromDate(2026, 1, 1), int offsetMinutes = 0,
                         std::string zoneName = "UTC");

  int64_t UtcNowTicks() const override;
  int UtcOffsetMinutesAt(int64_t utcTicks) const override;
  std::string zoneName() const override;

  void SetUtcTicks(int64_t utcTicks);
  // Sets the instant from a local date and time in the current zone.
  void SetLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int millisecond = 0);
  void SetZone(int offsetMinutes, std::string name);
  // The offset the zone had on 1970-01-01 (a zone whose rules changed since), used for instants
  // before 1970-01-02 00:00 UTC; default: the current offset.
  void SetEpochOffsetMinutes(std::optional<int> offsetMinutes);
  void Advance(int64_t ticks);
  void AdvanceMilliseconds(int64_t ms) { Advance(ms * kTicksPerMillisecond); }
  // Every UtcNowTicks() call moves the clock on by this many ticks after reading (0: standing still).
  void SetAutoAdvance(int64_t ticksPerRead);

 private:
  mutable std::mutex mutex_;
  mutable int64_t utcTicks_;
  int offsetMinutes_;
  std::optional<int> epochOffsetMinutes_;
  std::string zoneName_;
  int64_t autoAdvance_ = 0;
};

}  // namespace platform::engine
