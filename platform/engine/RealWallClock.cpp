/*
 * Reports the system time as 100-nanosecond ticks and has localtime_r supply the machine's zone
 * offset and name.
 */
#include "platform/engine/RealWallClock.h"

#include <chrono>
#include <ctime>

namespace platform::engine {

int64_t RealWallClock::UtcNowTicks() const {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  const auto since1970 =
      std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return kUnixEpochTicks + since1970.count();
}

int RealWallClock::UtcOffsetMinutesAt(int64_t utcTicks) const {
  int64_t seconds = (utcTicks - kUnixEpochTicks) / kTicksPerSecond;
  // Division truncates toward zero, so a pre-1970 instant with a part second steps down one: half
  // a second before the epoch gives -1, not 0.
  if (utcTicks < kUnixEpochTicks && (utcTicks - kUnixEpochTicks) % kTicksPerSecond != 0) --seconds;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<int>(tm.tm_gmtoff / 60);
}

std::string RealWallClock::zoneName() const {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&t, &tm) || !tm.tm_zone) return "UTC";
  return tm.tm_zone;
}

}  // namespace platform::engine
