// ARCameraConfigAdapter implementation: the engine's camera configs: create, destroy and the image and
// texture sizes.
#include "sdk/ARCameraConfigAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

// Passes camera config calls to the engine and keeps no config itself: the handle from Create
// belongs to the caller, which hands it back through Destroy. The two size queries return the pair
// the engine writes.
VxArCameraConfig* ARCameraConfigAdapter::Create() {
  VxArCameraConfig* config = nullptr;
  TrevaneBindings::Get().VxArCameraConfig_create(m_ndkSession.SessionHandle(), &config);
  // Stays null if the engine writes no handle; ARCameraConfig accepts that and then answers (0,
  // 0).
  return config;
}

void ARCameraConfigAdapter::Destroy(VxArCameraConfig* config) {
  TrevaneBindings::Get().VxArCameraConfig_destroy(config);
}

std::pair<int32_t, int32_t> ARCameraConfigAdapter::GetImageDimensions(const VxArCameraConfig* config) {
  // Zeros first, so a call that writes nothing gives (0, 0) rather than stray values.
  int32_t width = 0, height = 0;
  TrevaneBindings::Get().VxArCameraConfig_getImageDimensions(m_ndkSession.SessionHandle(), config, &width,
                                                             &height);
  return {width, height};
}

std::pair<int32_t, int32_t> ARCameraConfigAdapter::GetTextureDimensions(const VxArCameraConfig* config) {
  int32_t width = 0, height = 0;
  TrevaneBindings::Get().VxArCameraConfig_getTextureDimensions(m_ndkSession.SessionHandle(), config, &width,
                                                               &height);
  return {width, height};
}

}  // namespace OrvaneARInternal
