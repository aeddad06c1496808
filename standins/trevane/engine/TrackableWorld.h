// What the engine's session teardown and its anchors need of the stand-in's trackables (TrackableApi.cpp,
// AnchorApi.cpp): a destroyed session ends its whole world (trackables, anchors, their lists, hit results
// and face data), and what its caller still held then is counted as a caller fault; an anchor made on a
// trackable follows that trackable's tracking state.
#pragma once

#include <cstdint>
#include <source_location>

#include "platform/native/abi/TrevaneAbi.h"

struct VxArAnchor;
struct VxArTrackable;

namespace standin::trevane {

// Any thread; the trackable lock is taken first. The state an anchor made on `parent` reports: the
// parent's (a subsumed plane's anchors follow the plane that merged it); STOPPED once the parent is gone.
int32_t AnchorParentState(const VxArTrackable* parent);
// A new anchor of `session` at `pose` on `parent`, with one reference for the caller; the engine keeps it
// for the trackable's anchor list until the session ends. Caller holds the trackable lock.
VxArAnchor* NewTrackableAnchor(const VxArSession* session, const VxArTrackable* parent,
                               const platform::native::NDKPoseData& pose);
// Appends to the caller's anchor list of `session` (one reference each) the anchors made on `parent` that
// are not STOPPED. Caller holds the trackable lock.
void AppendTrackableAnchors(const VxArSession* session, const VxArTrackable* parent, VxArAnchorList* list,
                            const std::source_location& where = std::source_location::current());

// Called by VxArSession_destroy, in this order, while the session handle is still live.
void ForgetSessionTrackables(const VxArSession* session);
void ForgetSessionAnchors(const VxArSession* session);

}  // namespace standin::trevane
