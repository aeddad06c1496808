// The local time as the session's log lines print it: "yyyy/MM/dd HH:mm:ss:ff" (ff = hundredths of a
// second), read from the process-wide wall clock. Any thread.
#pragma once

#include <string>

#include "platform/engine/WallClock.h"

namespace Virelia::Trevane {

std::string LocalTimeText();
std::string LocalTimeText(const platform::engine::LocalDateTime& time);

}  // namespace Virelia::Trevane
