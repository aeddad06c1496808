// ARCameraConfig: the camera configuration the session runs with: the CPU image size and the camera texture
// size in pixels. Owns the engine's camera config and destroys it when the object goes. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARCameraConfig {
 public:
  ARCameraConfig(VxArCameraConfig* cameraConfigHandle, std::shared_ptr<OrvaneARInternal::NDKSession> session)
      : m_cameraConfigHandle(cameraConfigHandle), m_ndkSession(std::move(session)) {}
  ~ARCameraConfig();
  ARCameraConfig(const ARCameraConfig&) = delete;
  ARCameraConfig& operator=(const ARCameraConfig&) = delete;

  // (width, height).
  std::pair<int32_t, int32_t> GetImageDimensions() const;
  std::pair<int32_t, int32_t> GetTextureDimensions() const;

 private:
  VxArCameraConfig* m_cameraConfigHandle;
  std::shared_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
};

}  // namespace OrvaneARSDK
