/*
 * Pose and tracking queries lock the weak session for the length of one call and forward to its
 * anchor adapter, with a neutral answer when the lock fails. Giving the reference back needs no
 * session, so the destructor can do it after the session is gone.
 */
#include "sdk/ARAnchor.h"

#include <exception>

#include "sdk/ARAnchorAdapter.h"
#include "sdk/ARAnchorManager.h"
#include "sdk/ARDebug.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

ARAnchor::ARAnchor(VxArAnchor* anchorHandle, std::weak_ptr<OrvaneARInternal::NDKSession> session)
    : m_anchorHandle(anchorHandle), m_ndkSession(std::move(session)) {
  // An already expired session leaves m_native empty.
  if (auto live = m_ndkSession.lock()) m_native = live->Native();
}

ARAnchor::~ARAnchor() {
  if (m_anchorHandle == nullptr) return;
  try {
    OrvaneARInternal::ARAnchorAdapter::Release(m_anchorHandle);
  } catch (const std::exception& e) {
    // Logging can throw too, and an exception leaving a destructor would end the program.
    try {
      ARDebug::LogError("ARAnchor release failed: {0}", e.what());
    } catch (...) {
    }
  }
}

Pose ARAnchor::GetPose() const {
  auto session = m_ndkSession.lock();
  if (!session) return Pose::identity();
  return session->AnchorAdapter().GetPose(m_anchorHandle);
}

int32_t ARAnchor::GetTrackingState() const {
  auto session = m_ndkSession.lock();
  if (!session) return platform::native::kTrackingStateStopped;
  return session->AnchorAdapter().GetTrackingState(m_anchorHandle);
}

void ARAnchor::Detach() {
  auto session = m_ndkSession.lock();
  if (!session) return;
  session->AnchorManager().RemoveAnchor(*this);
  session->AnchorAdapter().Detach(m_anchorHandle);
}

}  // namespace OrvaneARSDK
