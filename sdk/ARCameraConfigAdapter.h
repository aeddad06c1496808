// ARCameraConfigAdapter: the engine's camera configs: create, destroy and the image and texture sizes.
// Main thread.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARCameraConfigAdapter {
 public:
  explicit ARCameraConfigAdapter(NDKSession& session) : m_ndkSession(session) {}

  VxArCameraConfig* Create();
  void Destroy(VxArCameraConfig* config);
  // (width, height) in pixels of the CPU camera image / of the camera texture; (0, 0) when the engine says
  // none.
  std::pair<int32_t, int32_t> GetImageDimensions(const VxArCameraConfig* config);
  std::pair<int32_t, int32_t> GetTextureDimensions(const VxArCameraConfig* config);

 private:
  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
