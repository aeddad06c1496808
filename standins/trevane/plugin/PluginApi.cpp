// The render-thread plugin's C functions (liborvane_trevane_vessa_plugin.so). Render event 1 hands
// frame production to the current session's render thread in the engine library.
#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/engine/PluginBridge.h"

namespace {

void OnRenderEvent(int32_t eventId) {
  standin::trevane::plugin::RenderEvent(eventId);
}

// Stands for the JNI environment of the calling thread: only its being set matters to the engine.
// Process-wide: its address stands for the JVM's environment, which is the process's; nothing writes it.
int g_jniEnvironment = 0;

}  // namespace

extern "C" {

VxRenderEventFunc GetRenderEventFunc() {
  return &OnRenderEvent;
}

void SetCurrentSessionHandle(VxArSession* session) {
  standin::trevane::plugin::SetCurrentSession(session);
}

void GetCurrentFrameHandleAndStatus(VxArFrame** outFrame, int32_t* outStatus) {
  standin::trevane::plugin::FetchFrame(outFrame, outStatus);
}

void WaitForRenderingThreadFinished() {
  standin::trevane::plugin::WaitRendered();
}

int32_t getTextureId() {
  return standin::trevane::plugin::TextureId();
}

void* GetJEnv() {
  return &g_jniEnvironment;
}

void AttachCurrentThread() {}

void DetachCurrentThread() {}

void VxArSession_getSupportedSemanticMode(const VxArSession* session, int32_t* outMode) {
  standin::trevane::plugin::SupportedSemanticMode(session, outMode);
}

}  // extern "C"
