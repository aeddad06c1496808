// ARCameraConfig implementation: the camera configuration the session runs with: the CPU image size and the
// camera texture size in pixels.
#include "sdk/ARCameraConfig.h"

#include <exception>

#include "sdk/ARCameraConfigAdapter.h"
#include "sdk/ARDebug.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

ARCameraConfig::~ARCameraConfig() {
  if (m_cameraConfigHandle == nullptr || !m_ndkSession) return;
  try {
    m_ndkSession->CameraConfigAdapter().Destroy(m_cameraConfigHandle);
  } catch (const std::exception& e) {
    ARDebug::LogError("ARCameraConfig: releasing the camera config failed: {0}", e.what());
  }
  m_cameraConfigHandle = nullptr;
}

std::pair<int32_t, int32_t> ARCameraConfig::GetImageDimensions() const {
  if (m_cameraConfigHandle == nullptr || !m_ndkSession) return {0, 0};
  return m_ndkSession->CameraConfigAdapter().GetImageDimensions(m_cameraConfigHandle);
}

std::pair<int32_t, int32_t> ARCameraConfig::GetTextureDimensions() const {
  if (m_cameraConfigHandle == nullptr || !m_ndkSession) return {0, 0};
  return m_ndkSession->CameraConfigAdapter().GetTextureDimensions(m_cameraConfigHandle);
}

}  // namespace OrvaneARSDK
