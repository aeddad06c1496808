// Enumerations of engine availability, installation and selection: what the device can run
// (TrevanesAvaliblity, tested as bits), the engine to create (TrevanesType), the install answer
// (ARInstallStatus) and the tracking service's availability (ARAvailability).
#pragma once

#include <cstdint>

namespace OrvaneARSDK {

enum class TrevanesAvaliblity : int32_t { NONE_SUPPORTED = 0, ORVANE_TREVANE = 1 };

enum class TrevanesType : int32_t { NONE = 0, ORVANE_TREVANE = 1 };

enum class ARInstallStatus : int32_t { INSTALLED = 0, INSTALL_REQUESTED = 1 };

enum class ARAvailability : int32_t {
  UNKNOWN_ERROR = 0,
  UNKNOWN_CHECKING = 1,
  UNKNOWN_TIMED_OUT = 2,
  UNSUPPORTED_DEVICE_NOT_CAPABLE = 100,
  UNSUPPORTED_ZELK_NOT_CAPABLE = 5000,
  SUPPORTED_NOT_INSTALLED = 201,
  SUPPORTED_APK_TOO_OLD = 202,
  SUPPORTED_INSTALLED = 203,
};

}  // namespace OrvaneARSDK
