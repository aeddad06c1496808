// ARAnchorAdapter: the native anchor and anchor-list calls for one NDKSession (the session handle first).
// Stateless apart from its non-owning back reference. Main thread.
#pragma once

#include <cstdint>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

class NDKSession;

class ARAnchorAdapter {
 public:
  explicit ARAnchorAdapter(NDKSession& session) : m_ndkSession(session) {}

  // The anchor's engine pose (identity when the engine leaves it).
  OrvaneARSDK::Pose GetPose(const VxArAnchor* anchor);
  // TRACKING 0, PAUSED 1, STOPPED 2; STOPPED (with a warning) for a value outside that range.
  int32_t GetTrackingState(const VxArAnchor* anchor);
  void Detach(VxArAnchor* anchor);
  // Gives one native reference back; needs no session.
  static void Release(VxArAnchor* anchor);

  VxArAnchorList* CreateList();
  void DestroyList(VxArAnchorList* list);
  int32_t GetListSize(const VxArAnchorList* list);
  // An acquired anchor handle (the caller owns the reference); nullptr for none.
  VxArAnchor* AcquireListItem(const VxArAnchorList* list, int32_t index);
  void AddListItem(VxArAnchorList* list, VxArAnchor* anchor);

 private:
  NDKSession& m_ndkSession;  // non-owning: the session owns this adapter
};

}  // namespace OrvaneARInternal
