/*
 * Converts between 100-ns tick counts and calendar fields, and holds the clock the process
 * currently uses. A concrete clock supplies UTC ticks, the zone offset at an instant and the zone
 * name; the derived methods add the offset to get local ticks, which Breakdown splits into fields.
 * Current and SetCurrent share one slot, and both take the same mutex to reach it.
 */
#include "platform/engine/WallClock.h"

#include <cstdio>
#include <mutex>

#include "platform/engine/RealWallClock.h"

namespace platform::engine {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  // Shifting negative years by 399 makes the truncating division round down, which keeps yoe in
  // 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Numbers the months from March = 0 to February = 11. The -3 converts to unsigned and the sum
  // wraps back into range, so 1 March gives day 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. For z = 0: era 4, doe 135080, yoe 369, doy 306 and mp 10 lead to day
// 1, month 1, and the year moves from 1969 to 1970 because January closes the March-based year.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// Rounds down where plain division truncates: -1 tick over a day gives -1, not 0, so the remainder
// in Breakdown stays non-negative before 1970.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::mutex& CurrentMutex() {
  static std::mutex m;
  return m;
}
// Process-wide: the clock the process reads local time from; whoever puts in another (a test, the main job's
// scenario clock) puts the last one back.
std::shared_ptr<WallClock>& CurrentSlot() {
  static std::shared_ptr<WallClock> clock = std::make_shared<RealWallClock>();
  return clock;
}

constexpr int64_t kTicksPerMinute = 60 * WallClock::kTicksPerSecond;

}  // namespace

std::string LocalDateTime::ToString() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                millisecond);
  return buf;
}

int64_t WallClock::TicksFromDate(int year, int month, int day, int hour, int minute, int second,
                                 int millisecond) {
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return kUnixEpochTicks + days * kTicksPerDay +
         ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * kTicksPerSecond +
         static_cast<int64_t>(millisecond) * kTicksPerMillisecond;
}

// Expects ticks already shifted to the wanted zone; the offset and zone name are only recorded in
// the result, not applied.
LocalDateTime WallClock::Breakdown(int64_t ticks, int utcOffsetMinutes, std::string zoneName) {
  LocalDateTime t;
  const int64_t sinceEpoch = ticks - kUnixEpochTicks;
  const int64_t days = FloorDiv(sinceEpoch, kTicksPerDay);
  int64_t rest = sinceEpoch - days * kTicksPerDay;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / (60 * kTicksPerMinute));
  rest %= 60 * kTicksPerMinute;
  t.minute = static_cast<int>(rest / kTicksPerMinute);
  rest %= kTicksPerMinute;
  t.second = static_cast<int>(rest / kTicksPerSecond);
  rest %= kTicksPerSecond;
  t.millisecond = static_cast<int>(rest / kTicksPerMillisecond);
  // Adding 7 lifts the negative remainder of days before 1970: day -1 gives (-1 + 7 + 4) % 7 = 3,
  // a Wednesday.
  t.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  t.dayOfYear = static_cast<int>(days - DaysFromCivil(t.year, 1, 1) + 1);
  t.utcOffsetMinutes = utcOffsetMinutes;
  t.zoneName = std::move(zoneName);
  t.ticks = ticks;
  return t;
}

int64_t WallClock::NowTicks() const {
  const int64_t utc = UtcNowTicks();
  return utc + UtcOffsetMinutesAt(utc) * kTicksPerMinute;
}

LocalDateTime WallClock::Now() const {
  // One reading serves both the offset and the time, so the two agree even when the zone's offset
  // changes around the call.
  const int64_t utc = UtcNowTicks();
  const int offset = UtcOffsetMinutesAt(utc);
  return Breakdown(utc + offset * kTicksPerMinute, offset, zoneName());
}

LocalDateTime WallClock::UtcNow() const {
  return Breakdown(UtcNowTicks(), 0, "UTC");
}

int WallClock::utcOffsetMinutes() const {
  return UtcOffsetMinutesAt(UtcNowTicks());
}

int64_t WallClock::LocalUnixEpochTicks() const {
  return kUnixEpochTicks + UtcOffsetMinutesAt(kUnixEpochTicks) * kTicksPerMinute;
}

int64_t WallClock::MillisecondsSinceUnixEpochFromLocal(int64_t localTicks) const {
  return (localTicks - LocalUnixEpochTicks()) / kTicksPerMillisecond;  // truncates toward zero
}

std::shared_ptr<WallClock> WallClock::Current() {
  std::lock_guard lock(CurrentMutex());
  return CurrentSlot();
}

std::shared_ptr<WallClock> WallClock::SetCurrent(std::shared_ptr<WallClock> clock) {
  if (!clock) clock = std::make_shared<RealWallClock>();
  std::lock_guard lock(CurrentMutex());
  // After the swap the parameter holds the previous clock, which the caller can keep and install
  // again later.
  std::swap(CurrentSlot(), clock);
  return clock;
}

}  // namespace platform::engine
