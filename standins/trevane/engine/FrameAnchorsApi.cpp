// The frame's updated anchors: the stand-in's anchors never move, so a tracked frame updates every anchor its
// session has attached (the list takes a reference to each, as VxArSession_getAllAnchors does), and a frame
// without tracking updates none.
#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/engine/Handles.h"

using namespace platform::native;
using namespace standin::trevane;

extern "C" {

void VxArFrame_getUpdatedAnchors(const VxArSession* session, const VxArFrame* frame,
                                 VxArAnchorList* outList) {
  auto* live = Owned(kFamilyFrame, const_cast<VxArFrame*>(frame), session);
  if (live == nullptr || !live->data || live->data->trackingState != kTrackingStateTracking) return;
  VxArSession_getAllAnchors(session, outList);
}

}  // extern "C"
