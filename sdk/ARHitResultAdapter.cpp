// ARHitResultAdapter implementation: the native hit-result and hit-result-list calls.
#include "sdk/ARHitResultAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"
#include "sdk/NativePoseRead.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

// Wraps the native hit-result calls, with the session handle taken from the session for all but
// the two destroy calls. A list made by CreateList is measured with GetListSize, its items are
// copied out one by one with AcquireListItem, and DestroyList ends it. The items are separate
// native objects, each needing its own Destroy. Outputs are preset to null or 0, so a call that
// writes nothing gives a neutral answer.
VxArHitResultList* ARHitResultAdapter::CreateList() {
  VxArHitResultList* list = nullptr;
  TrevaneBindings::Get().VxArHitResultList_create(m_ndkSession.SessionHandle(), &list);
  return list;
}

void ARHitResultAdapter::DestroyList(VxArHitResultList* list) {
  TrevaneBindings::Get().VxArHitResultList_destroy(list);
}

int32_t ARHitResultAdapter::GetListSize(const VxArHitResultList* list) {
  int32_t size = 0;
  TrevaneBindings::Get().VxArHitResultList_getSize(m_ndkSession.SessionHandle(), list, &size);
  return size;
}

VxArHitResult* ARHitResultAdapter::AcquireListItem(const VxArHitResultList* list, int32_t index) {
  const auto& api = TrevaneBindings::Get();
  VxArHitResult* hit = nullptr;
  // The list call fills an existing object and does not make one, so the hit result has to be
  // created first.
  api.VxArHitResult_create(m_ndkSession.SessionHandle(), &hit);
  try {
    api.VxArHitResultList_getItem(m_ndkSession.SessionHandle(), list, index, hit);
  } catch (...) {
    if (hit != nullptr) {
      // A failure while cleaning up is swallowed here so that it cannot replace the error that
      // caused the cleanup.
      try {
        Destroy(hit);
      } catch (...) {
      }
    }
    // Rethrows the exception of the getItem call; the inner one is already finished with at this
    // point.
    throw;
  }
  return hit;
}

VxArTrackable* ARHitResultAdapter::GetTrackbaleHandle(const VxArHitResult* hit) {
  VxArTrackable* trackable = nullptr;
  TrevaneBindings::Get().VxArHitResult_acquireTrackable(m_ndkSession.SessionHandle(), hit, &trackable);
  return trackable;
}

OrvaneARSDK::Pose ARHitResultAdapter::GetHitPose(const VxArHitResult* hit) {
  return ReadNativePose(m_ndkSession, [&](VxArPose* pose) {
    TrevaneBindings::Get().VxArHitResult_getHitPose(m_ndkSession.SessionHandle(), hit, pose);
  });
}

float ARHitResultAdapter::GetDistance(const VxArHitResult* hit) {
  float distance = 0;
  TrevaneBindings::Get().VxArHitResult_getDistance(m_ndkSession.SessionHandle(), hit, &distance);
  return distance;
}

// Clears the output before the call, so after a failing status a non-null anchor means the engine
// wrote one. ARHitResult::CreateAnchor relies on this to decide whether to release it.
int32_t ARHitResultAdapter::AcquireNewAnchor(VxArHitResult* hit, VxArAnchor** anchor) {
  *anchor = nullptr;
  return TrevaneBindings::Get().VxArHitResult_acquireNewAnchor(m_ndkSession.SessionHandle(), hit, anchor);
}

void ARHitResultAdapter::Destroy(VxArHitResult* hit) {
  TrevaneBindings::Get().VxArHitResult_destroy(hit);
}

}  // namespace OrvaneARInternal
