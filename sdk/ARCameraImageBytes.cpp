// ARCameraImageBytes implementation: one CPU image of a frame (the camera image, the depth image or the
// high-resolution preview image) as the planes the engine holds: YUV 4:2:0, U and V read with the strides of
// plane 1.
#include "sdk/ARCameraImageBytes.h"

#include <exception>

#include "sdk/ARDebug.h"
#include "sdk/ARImageAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

ARCameraImageBytes::ARCameraImageBytes(VxArImage* imageHandle,
                                       std::shared_ptr<OrvaneARInternal::NDKSession> session)
    : m_ImageHandle(imageHandle), m_ndkSession(std::move(session)) {
  if (m_ImageHandle == nullptr || !m_ndkSession) return;
  m_ndkSession->ImageAdapter().GetImageBuffer(m_ImageHandle, Width_, Height_, Y_, U_, V_, YRowStride_,
                                              UVPixelStride_, UVRowStride_);
  IsAvailable_ = true;
}

ARCameraImageBytes::~ARCameraImageBytes() {
  try {
    Release();
  } catch (const std::exception& e) {
    ARDebug::LogError("ARCameraImageBytes: releasing the image failed: {0}", e.what());
  }
}

void ARCameraImageBytes::Release() {
  if (m_ImageHandle == nullptr) return;
  VxArImage* handle = m_ImageHandle;
  m_ImageHandle = nullptr;
  if (m_ndkSession) m_ndkSession->ImageAdapter().Release(handle);
}

}  // namespace OrvaneARSDK
