// What the engine's session teardown and its anchors need of the stand-in's trackables (TrackableApi.cpp,
// AnchorApi.cpp): a destroyed session gives up the engine's own hold on its trackables, so those no caller
// holds any more are freed; an anchor made on a trackable follows that trackable's tracking state.
#pragma once

#include <cstdint>

struct VxArAnchor;
struct VxArTrackable;

namespace standin::trevane {
class StandinSession;

// Any thread; the trackable lock is taken first. The state an anchor made on `parent` reports: the
// parent's (a subsumed plane's anchors follow the plane that merged it); STOPPED once the parent is gone.
int32_t AnchorParentState(const VxArTrackable* parent);
// Ties an anchor to the trackable it was made on / unties it (the trackable is going). Caller holds the
// trackable lock.
void SetAnchorParent(VxArAnchor* anchor, const VxArTrackable* parent);

// Any thread; called by VxArSession_destroy before the session goes.
void ForgetSessionTrackables(const StandinSession* session);

}  // namespace standin::trevane
