// ARImageTrackingConfig implementation: tracking of the images of an image database.
#include "sdk/ARImageTrackingConfig.h"

#include "sdk/ARDebug.h"

namespace OrvaneARSDK {

std::string ARImageTrackingConfig::ToString() const {
  return ARDebug::Format("Config Type:{0}, LightingMode:{1} FocusMode:{2}",
                         {OrvaneARSDK::ToString(GetARType()), OrvaneARSDK::ToString(LightingMode),
                          OrvaneARSDK::ToString(FocusMode)});
}

}  // namespace OrvaneARSDK
