// ARTrackbaleAdapter (so spelled): the native trackable and trackable-list calls for one NDKSession (the
// session handle first). Stateless apart from its non-owning back reference. The per-kind queries (state,
// parameters, anchors) are added by the trackable side of the SDK. Main thread.
#pragma once

#include <cstdint>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARTrackbaleAdapter {
 public:
  explicit ARTrackbaleAdapter(NDKSession& session) : m_ndkSession(session) {}

  // The native type code (Plane 0x41520101, Point 0x41520102, ...), unchecked; BaseTrackable when the engine
  // leaves it.
  int32_t GetType(const VxArTrackable* trackable);
  // Gives one native reference back; needs no session.
  static void Release(VxArTrackable* trackable);

  VxArTrackableList* CreateList();
  static void DestroyList(VxArTrackableList* list);
  int32_t GetListSize(const VxArTrackableList* list);
  // An acquired trackable handle (the caller owns the reference); nullptr for none.
  VxArTrackable* AcquireListItem(const VxArTrackableList* list, int32_t index);

 private:
  NDKSession& m_ndkSession;  // non-owning: the session owns this adapter
};

}  // namespace OrvaneARInternal
