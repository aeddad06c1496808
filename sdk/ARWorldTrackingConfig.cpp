// ARWorldTrackingConfig implementation: world (SLAM) tracking with plane finding and an optional image
// database.
#include "sdk/ARWorldTrackingConfig.h"

#include "sdk/ARDebug.h"

namespace OrvaneARSDK {

std::string ARWorldTrackingConfig::ToString() const {
  return ARDebug::Format(
      "Config Type:{0}, PlaneFindingMode:{1}, LightingMode:{2}, UpdateMode:{3}, PowerMode:{4},FocusMode:{5}",
      {OrvaneARSDK::ToString(GetARType()), OrvaneARSDK::ToString(PlaneFindingMode),
       OrvaneARSDK::ToString(LightingMode), OrvaneARSDK::ToString(UpdateMode),
       OrvaneARSDK::ToString(PowerMode), OrvaneARSDK::ToString(FocusMode)});
}

}  // namespace OrvaneARSDK
