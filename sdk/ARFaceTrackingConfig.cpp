// ARFaceTrackingConfig implementation: face tracking, on the front camera by default.
#include "sdk/ARFaceTrackingConfig.h"

#include "sdk/ARDebug.h"

namespace OrvaneARSDK {

std::string ARFaceTrackingConfig::ToString() const {
  return ARDebug::Format(
      "Config Type:{0}, CameraLensFacing:{1}, LightingMode:{2} ,UpdateMode:{3}, PowerMode:{4} FocusMode:{5}",
      {OrvaneARSDK::ToString(GetARType()), OrvaneARSDK::ToString(CameraLensFacing),
       OrvaneARSDK::ToString(LightingMode), OrvaneARSDK::ToString(UpdateMode),
       OrvaneARSDK::ToString(PowerMode), OrvaneARSDK::ToString(FocusMode)});
}

}  // namespace OrvaneARSDK
