// The AR session's status as every component reads it from the session manager.
#pragma once

#include <cstdint>
#include <string>

enum class VireSessionStatus : std::int32_t {
  None = 0,
  Ready = 1,
  Tracking = 100,
  LostTracking = 101,
  NotTracking = 102,
};

// "None", "Ready", "Tracking", ... (the names the logs print); a value outside the enumeration prints as its
// number.
std::string ToString(VireSessionStatus status);
