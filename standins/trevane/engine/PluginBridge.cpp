#include "standins/trevane/engine/PluginBridge.h"

#include "standins/trevane/engine/Handles.h"
#include "standins/trevane/engine/StandinSession.h"

namespace standin::trevane::plugin {

using namespace platform::native;

namespace {

// The session whose render event was issued last: Wait and Fetch refer to it even if the current
// session changes in between.
std::mutex g_mutex;
std::shared_ptr<StandinSession> g_issued;

}  // namespace

void SetCurrentSession(VxArSession* session) {
  auto* live = Live(kFamilySession, session);
  EngineState::Get().SetCurrentSession(live != nullptr ? live->impl : nullptr);
}

void RenderEvent(int32_t eventId) {
  if (eventId != kRenderEventUpdateFrame) return;
  std::shared_ptr<StandinSession> session = EngineState::Get().currentSession();
  {
    std::lock_guard lock(g_mutex);
    g_issued = session;
  }
  if (session) session->IssueRenderEvent();
}

void WaitRendered() {
  std::shared_ptr<StandinSession> session;
  {
    std::lock_guard lock(g_mutex);
    session = g_issued;
  }
  if (session) session->WaitRendered();
}

void FetchFrame(VxArFrame** outFrame, int32_t* outStatus) {
  if (outFrame != nullptr) *outFrame = nullptr;
  if (auto injected = EngineState::Get().TakeInjected("GetCurrentFrameHandleAndStatus")) {
    if (outStatus != nullptr) *outStatus = *injected;
    return;
  }
  std::shared_ptr<StandinSession> session;
  {
    std::lock_guard lock(g_mutex);
    session = g_issued;
  }
  int32_t status = VXAR_ERROR_NOT_YET_AVAILABLE;
  std::shared_ptr<const FrameData> frame;
  // A session destroyed since the event answers no frame.
  if (session && session == EngineState::Get().currentSession()) frame = session->lastFrame(&status);
  if (outStatus != nullptr) *outStatus = status;
  if (frame && outFrame != nullptr) *outFrame = NewHandle<VxArFrame>(kFamilyFrame, frame);
}

int32_t TextureId() {
  // The camera texture the plugin makes for the app; one per process.
  return 7;
}

void SupportedSemanticMode(const VxArSession* session, int32_t* outMode) {
  if (Live(kFamilySession, const_cast<VxArSession*>(session)) != nullptr && outMode != nullptr)
    *outMode = kSemanticModePlane;
}

}  // namespace standin::trevane::plugin
