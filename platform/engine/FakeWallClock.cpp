/*
 * Keeps one settable instant and one zone behind a mutex, so one thread can move time while
 * another reads it. Setters replace the instant, zone or step, Advance adds to the instant, and a
 * reading may itself move it on.
 */
#include "platform/engine/FakeWallClock.h"

namespace platform::engine {

FakeWallClock::FakeWallClock(int64_t utcTicks, int offsetMinutes, std::string zoneName)
    : utcTicks_(utcTicks), offsetMinutes_(offsetMinutes), zoneName_(std::move(zoneName)) {}

int64_t FakeWallClock::UtcNowTicks() const {
  std::lock_guard lock(mutex_);
  // The value is taken before the step: from 100 with a step of 5, two calls return 100 and 105.
  const int64_t now = utcTicks_;
  utcTicks_ += autoAdvance_;
  return now;
}

int FakeWallClock::UtcOffsetMinutesAt(int64_t utcTicks) const {
  std::lock_guard lock(mutex_);
  // The zone's 1970 rule covers the first day of 1970, where the epoch's local form is taken.
  if (epochOffsetMinutes_ && utcTicks < kUnixEpochTicks + kTicksPerDay) return *epochOffsetMinutes_;
  return offsetMinutes_;
}

std::string FakeWallClock::zoneName() const {
  std::lock_guard lock(mutex_);
  return zoneName_;
}

void FakeWallClock::SetUtcTicks(int64_t utcTicks) {
  std::lock_guard lock(mutex_);
  utcTicks_ = utcTicks;
}

void FakeWallClock::SetLocal(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
  const int64_t local = TicksFromDate(year, month, day, hour, minute, second, millisecond);
  std::lock_guard lock(mutex_);
  // Local time is UTC plus the offset: at 120 minutes, local 14:00 is stored as 12:00 UTC.
  utcTicks_ = local - offsetMinutes_ * 60 * kTicksPerSecond;
}

void FakeWallClock::SetZone(int offsetMinutes, std::string name) {
  std::lock_guard lock(mutex_);
  // The stored instant stays as it is, so an earlier SetLocal is not recomputed for the new
  // offset.
  offsetMinutes_ = offsetMinutes;
  zoneName_ = std::move(name);
}

void FakeWallClock::SetEpochOffsetMinutes(std::optional<int> offsetMinutes) {
  std::lock_guard lock(mutex_);
  epochOffsetMinutes_ = offsetMinutes;
}

void FakeWallClock::Advance(int64_t ticks) {
  std::lock_guard lock(mutex_);
  utcTicks_ += ticks;
}

void FakeWallClock::SetAutoAdvance(int64_t ticksPerRead) {
  std::lock_guard lock(mutex_);
  autoAdvance_ = ticksPerRead;
}

}  // namespace platform::engine
