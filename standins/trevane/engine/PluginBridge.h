// What the render-thread plugin library asks of the engine library (they share one engine state).
// Called from the plugin's exported C functions; the thread is the caller's (the app's main or render
// thread), frame production itself runs on the session's render thread.
#pragma once

#include <cstdint>

#include "platform/native/abi/TrevaneAbi.h"

namespace standin::trevane::plugin {

void SetCurrentSession(VxArSession* session);
// Render event: id 1 posts the production of the next frame for the current session.
void RenderEvent(int32_t eventId);
// Blocks until the frame production posted by the last render event is done.
void WaitRendered();
// A new frame handle on the last produced frame (none when none) and the production's status.
void FetchFrame(VxArFrame** outFrame, int32_t* outStatus);
int32_t TextureId();
void SupportedSemanticMode(const VxArSession* session, int32_t* outMode);
// Forgets the session of the last render event (VxStandin_Reset: a new visit issues its own).
void Reset();

}  // namespace standin::trevane::plugin
