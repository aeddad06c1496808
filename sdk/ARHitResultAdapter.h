// ARHitResultAdapter: the native hit-result and hit-result-list calls for one NDKSession (the session handle
// first): the lists the frame's hit tests fill and the queries of one hit. Stateless apart from its
// non-owning back reference. Main thread.
#pragma once

#include <cstdint>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

class NDKSession;

class ARHitResultAdapter {
 public:
  explicit ARHitResultAdapter(NDKSession& session) : m_ndkSession(session) {}

  VxArHitResultList* CreateList();
  static void DestroyList(VxArHitResultList* list);
  int32_t GetListSize(const VxArHitResultList* list);
  // A new native hit result holding a copy of item `index`; the caller owns it (it is destroyed here when
  // the copy fails).
  VxArHitResult* AcquireListItem(const VxArHitResultList* list, int32_t index);
  // The acquired handle of the trackable the hit is on (the caller releases it); nullptr for none.
  VxArTrackable* GetTrackbaleHandle(const VxArHitResult* hit);
  OrvaneARSDK::Pose GetHitPose(const VxArHitResult* hit);
  // Metres from the camera to the hit; 0 when the engine leaves it.
  float GetDistance(const VxArHitResult* hit);
  // The engine's status, with the new anchor (the caller owns its reference) in `anchor`.
  int32_t AcquireNewAnchor(VxArHitResult* hit, VxArAnchor** anchor);
  // Destroys a native hit result; needs no session.
  static void Destroy(VxArHitResult* hit);

 private:
  NDKSession& m_ndkSession;  // non-owning: the session owns this adapter
};

}  // namespace OrvaneARInternal
