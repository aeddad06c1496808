/*
 * Formats a clock time as fixed-width text; the overload without arguments passes it the current
 * wall-clock time.
 */
#include "session/LocalTimeText.h"

#include <fmt/format.h>

namespace Virelia::Trevane {

std::string LocalTimeText(const platform::engine::LocalDateTime& t) {
  // Integer division drops the last digit: 987 ms prints as 98, 5 ms as 00.
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute,
                     t.second, t.millisecond / 10);
}

std::string LocalTimeText() {
  return LocalTimeText(platform::engine::WallClock::Current()->Now());
}

}  // namespace Virelia::Trevane
