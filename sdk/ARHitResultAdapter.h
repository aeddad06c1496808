// ARHitResultAdapter: the native hit-result and hit-result-list calls for one NDKSession (the session handle
// first), as the frame's hit tests use them. Stateless apart from its non-owning back reference. The
// hit-result queries (pose, distance, anchor) are added by the hit-result side of the SDK. Main thread.
#pragma once

#include <cstdint>

#include "platform/native/abi/TrevaneAbi.h"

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
  // Destroys a native hit result; needs no session.
  static void Destroy(VxArHitResult* hit);

 private:
  NDKSession& m_ndkSession;  // non-owning: the session owns this adapter
};

}  // namespace OrvaneARInternal
