// The SLAM status of the AR session as the session manager follows it; the per-frame data provider yields
// only None, Tracking and LostTracking, the others are the session driver's start failures.
#pragma once

#include <cstdint>
#include <string>

namespace Virelia::Trevane {

enum class SlamSessionStatus : std::int32_t {
  None = 0,
  Initializing = 1,
  Tracking = 100,
  LostTracking = 101,
  NotTracking = 102,
  FatalError = 200,
  ErrorApkNotAvailable = 201,
  ErrorPermissionNotGranted = 202,
  ErrorSessionConfigurationNotSupported = 203,
};

// The value's name, "None", "Tracking", ... as the logs and the debug overlay print it; a value outside the
// enumeration prints as its number.
std::string ToString(SlamSessionStatus status);

}  // namespace Virelia::Trevane
