// ARCameraImageRead implementation: an HD camera image acquired now and read later.
#include "sdk/ARCameraImageRead.h"

#include <exception>
#include <utility>

#include "sdk/ARDebug.h"
#include "sdk/ARFrameAdapter.h"
#include "sdk/ARImageAdapter.h"
#include "sdk/ARNotYetAvailableException.h"
#include "sdk/ARSessionManager.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

std::unique_ptr<ARCameraImageRead> ARCameraImageRead::AcquireCameraHDImage() {
  // The gate of ARFrame's acquisitions: a RUNNING or PAUSED session with a native session.
  OrvaneARInternal::ARSessionManager& manager = OrvaneARInternal::ARSessionManager::Instance();
  const ARSessionStatus status = manager.SessionStatus();
  std::shared_ptr<OrvaneARInternal::NDKSession> session;
  if (status == ARSessionStatus::RUNNING || status == ARSessionStatus::PAUSED) session = manager.NdkSession();
  if (!session) throw ARNotYetAvailableException();
  VxArImage* image = session->FrameAdapter().AcquireCameraPreviewImage();
  return std::make_unique<ARCameraImageRead>(image, std::move(session));
}

ARCameraImageRead::ARCameraImageRead(VxArImage* imageHandle,
                                     std::shared_ptr<OrvaneARInternal::NDKSession> session)
    : m_ImageHandle(imageHandle), m_ndkSession(std::move(session)) {}

ARCameraImageRead::~ARCameraImageRead() {
  if (m_ImageHandle == nullptr || !m_ndkSession) return;
  try {
    m_ndkSession->ImageAdapter().Release(std::exchange(m_ImageHandle, nullptr));
  } catch (const std::exception& e) {
    ARDebug::LogError("ARCameraImageRead: releasing the image failed: {0}", e.what());
  }
}

std::unique_ptr<ARCameraImageBytes> ARCameraImageRead::Read() {
  VxArImage* image = std::exchange(m_ImageHandle, nullptr);
  if (image == nullptr) return nullptr;
  return std::make_unique<ARCameraImageBytes>(image, m_ndkSession);
}

}  // namespace OrvaneARSDK
