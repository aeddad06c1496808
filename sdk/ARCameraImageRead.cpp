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

// Acquires the current frame's HD image now and lets it be read once later, possibly on another
// thread. AcquireCameraHDImage registers the new object with the session manager; after that
// either Read or GiveBack takes the image handle, whichever locks m_mutex first. The taker empties
// the handle and session fields, so the destructor's own GiveBack then finds nothing left to
// release.
std::shared_ptr<ARCameraImageRead> ARCameraImageRead::AcquireCameraHDImage() {
  // The gate of ARFrame's acquisitions: a RUNNING or PAUSED session with a native session.
  OrvaneARInternal::ARSessionManager& manager = OrvaneARInternal::ARSessionManager::Instance();
  const ARSessionStatus status = manager.SessionStatus();
  std::shared_ptr<OrvaneARInternal::NDKSession> session;
  if (status == ARSessionStatus::RUNNING || status == ARSessionStatus::PAUSED) session = manager.NdkSession();
  if (!session) throw ARNotYetAvailableException();
  VxArImage* image = session->FrameAdapter().AcquireCameraPreviewImage();
  auto read = std::make_shared<ARCameraImageRead>(image, std::move(session));
  manager.AddPendingRead(read);
  return read;
}

ARCameraImageRead::ARCameraImageRead(VxArImage* imageHandle,
                                     std::shared_ptr<OrvaneARInternal::NDKSession> session)
    : m_ImageHandle(imageHandle), m_ndkSession(std::move(session)) {}

ARCameraImageRead::~ARCameraImageRead() {
  try {
    GiveBack();
  } catch (const std::exception& e) {
    ARDebug::LogError("ARCameraImageRead: releasing the image failed: {0}", e.what());
  }
}

ARCameraImageRead::Outcome ARCameraImageRead::Read(
    const std::function<void(const ARCameraImageBytes&)>& use) {
  // Held while use runs, so use must not call Read or GiveBack on this same object: std::mutex is
  // not recursive.
  std::lock_guard lock(m_mutex);
  if (m_sessionEnded) return Outcome::SessionEnded;
  VxArImage* image = std::exchange(m_ImageHandle, nullptr);
  // Whatever the read answers, this object holds the session no longer: a read is made once.
  std::shared_ptr<OrvaneARInternal::NDKSession> session = std::move(m_ndkSession);
  if (image == nullptr || !session) return Outcome::NoImage;
  // planes now owns the image and is declared after the lock, so its destructor releases the image
  // before the mutex opens, also when use throws.
  ARCameraImageBytes planes(image, std::move(session));
  if (!planes.IsAvailable()) return Outcome::NoImage;
  use(planes);
  return Outcome::Read;
}

void ARCameraImageRead::GiveBack() {
  std::lock_guard lock(m_mutex);
  // Set even when the image was read already, so a later Read answers SessionEnded instead of
  // NoImage.
  m_sessionEnded = true;
  VxArImage* image = std::exchange(m_ImageHandle, nullptr);
  std::shared_ptr<OrvaneARInternal::NDKSession> session = std::move(m_ndkSession);
  if (image != nullptr && session) session->ImageAdapter().Release(image);
}

}  // namespace OrvaneARSDK
