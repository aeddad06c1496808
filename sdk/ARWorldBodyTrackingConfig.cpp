// ARWorldBodyTrackingConfig implementation: world tracking together with body tracking (AR type WORLD_AR |
// BODY_AR).
#include "sdk/ARWorldBodyTrackingConfig.h"

#include "sdk/ARDebug.h"

namespace OrvaneARSDK {

std::string ARWorldBodyTrackingConfig::ToString() const {
  return ARDebug::Format(
      "Config Type:{0}, LightingMode:{1}, UpdateMode:{2}, PlanFindingMode:{3}, PowerMode:{4} FocusMode:{5}",
      {"BodyWordTracking", OrvaneARSDK::ToString(LightingMode), OrvaneARSDK::ToString(UpdateMode),
       OrvaneARSDK::ToString(PlaneFindingMode), OrvaneARSDK::ToString(PowerMode),
       OrvaneARSDK::ToString(FocusMode)});
}

}  // namespace OrvaneARSDK
