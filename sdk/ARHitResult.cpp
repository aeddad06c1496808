// ARHitResult implementation: the native hit result, destroyed exactly once.
#include "sdk/ARHitResult.h"

#include <exception>

#include "sdk/ARAnchor.h"
#include "sdk/ARAnchorAdapter.h"
#include "sdk/ARAnchorManager.h"
#include "sdk/ARDebug.h"
#include "sdk/ARExceptionAdapter.h"
#include "sdk/ARHitResultAdapter.h"
#include "sdk/ARTrackableManager.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

// Answers questions about one native hit result by passing its handle to the session's hit-result
// adapter. Trackable and anchor handles then go through the session's managers, which return
// shared wrappers. These methods need a non-null session, while the destructor uses a static
// adapter call that does not.
Pose ARHitResult::HitPose() const {
  return m_ndkSession->HitResultAdapter().GetHitPose(m_hitResultHandle);
}

float ARHitResult::Distance() const {
  return m_ndkSession->HitResultAdapter().GetDistance(m_hitResultHandle);
}

std::shared_ptr<ARTrackable> ARHitResult::GetTrackable() const {
  VxArTrackable* trackable = m_ndkSession->HitResultAdapter().GetTrackbaleHandle(m_hitResultHandle);
  return m_ndkSession->TrackableManager().ARTrackableFactory(trackable, true);
}

std::shared_ptr<ARAnchor> ARHitResult::CreateAnchor() {
  VxArAnchor* anchor = nullptr;
  const int32_t status = m_ndkSession->HitResultAdapter().AcquireNewAnchor(m_hitResultHandle, &anchor);
  // An anchor delivered with a failing status must be released before the status is turned into an
  // exception, since the throw would lose the only pointer to it.
  if (status != 0 && anchor != nullptr) OrvaneARInternal::ARAnchorAdapter::Release(anchor);
  OrvaneARInternal::ARExceptionAdapter::ExtractException(status);
  return m_ndkSession->AnchorManager().ARAnchorFactory(anchor, true);
}

ARHitResult::~ARHitResult() {
  if (m_hitResultHandle == nullptr) return;
  try {
    OrvaneARInternal::ARHitResultAdapter::Destroy(m_hitResultHandle);
  } catch (const std::exception& e) {
    // Logging can throw too, and an exception leaving a destructor would end the program through
    // std::terminate.
    try {
      ARDebug::LogError("ARHitResult destroy failed: {0}", e.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

}  // namespace OrvaneARSDK
