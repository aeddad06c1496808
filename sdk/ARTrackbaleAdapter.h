// ARTrackbaleAdapter (so spelled): the native trackable and trackable-list calls for one NDKSession (the
// session handle first). Stateless apart from its non-owning back reference. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARTrackbaleAdapter {
 public:
  explicit ARTrackbaleAdapter(NDKSession& session) : m_ndkSession(session) {}

  // The native type code (Plane 0x41520101, Point 0x41520102, ...), unchecked; BaseTrackable when the engine
  // leaves it.
  int32_t GetType(const VxArTrackable* trackable);
  // TRACKING 0, PAUSED 1, STOPPED 2 (STOPPED when the engine leaves it), unchecked.
  int32_t GetTrackingState(const VxArTrackable* trackable);
  int32_t GetParameterCount(const VxArTrackable* trackable);
  // The count values / types the engine holds (empty when it gives none).
  std::vector<float> GetParameterValueArray(const VxArTrackable* trackable);
  std::vector<int32_t> GetParameterTypeArray(const VxArTrackable* trackable);
  // True on status 0, with the new anchor (the caller owns its reference) in `anchor`.
  bool AcquireNewAnchor(VxArTrackable* trackable, VxArPose* pose, VxArAnchor** anchor);
  // Fills a native anchor list with the anchors made on the trackable.
  void GetAnchors(const VxArTrackable* trackable, VxArAnchorList* list);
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
