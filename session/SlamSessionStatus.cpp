/*
 * Gives each SLAM session status a printable name through one switch over the enumeration.
 */
#include "session/SlamSessionStatus.h"

namespace Virelia::Trevane {

std::string ToString(SlamSessionStatus status) {
  switch (status) {
    case SlamSessionStatus::None:
      return "None";
    case SlamSessionStatus::Initializing:
      return "Initializing";
    case SlamSessionStatus::Tracking:
      return "Tracking";
    case SlamSessionStatus::LostTracking:
      return "LostTracking";
    case SlamSessionStatus::NotTracking:
      return "NotTracking";
    case SlamSessionStatus::FatalError:
      return "FatalError";
    case SlamSessionStatus::ErrorApkNotAvailable:
      return "ErrorApkNotAvailable";
    case SlamSessionStatus::ErrorPermissionNotGranted:
      return "ErrorPermissionNotGranted";
    case SlamSessionStatus::ErrorSessionConfigurationNotSupported:
      return "ErrorSessionConfigurationNotSupported";
  }
  // Reached only by a value cast from a number without an enumerator: 150 gives "150". The switch
  // has no default, so a compiler with switch warnings on can point out a new enumerator without a
  // name.
  return std::to_string(static_cast<std::int32_t>(status));
}

}  // namespace Virelia::Trevane
