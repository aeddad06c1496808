// What the engine's session teardown needs of the stand-in's trackables (TrackableApi.cpp): a destroyed
// session gives up the engine's own hold on its trackables, so those no caller holds any more are freed.
#pragma once

namespace standin::trevane {
class StandinSession;

// Any thread; called by VxArSession_destroy before the session goes.
void ForgetSessionTrackables(const StandinSession* session);

}  // namespace standin::trevane
