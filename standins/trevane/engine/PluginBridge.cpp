#include "standins/trevane/engine/PluginBridge.h"

#include "standins/trevane/engine/CallerTime.h"
#include "standins/trevane/engine/Handles.h"
#include "standins/trevane/engine/StandinSession.h"

namespace standin::trevane::plugin {

using namespace platform::native;

namespace {

// The session whose render event was issued last: Wait and Fetch refer to it even if the current
// session changes in between.
std::mutex g_mutex;
std::shared_ptr<StandinSession> g_issued;
const VxArSession* g_issuedHandle = nullptr;  // its handle, which the frames it hands out belong to

}  // namespace

void SetCurrentSession(VxArSession* session) {
  // None is allowed (no current session); a destroyed or unknown one is a caller fault.
  auto* live = Live(kFamilySession, session);
  EngineState::Get().SetCurrentSession(live, live != nullptr ? live->impl : nullptr);
}

void RenderEvent(int32_t eventId) {
  if (eventId != kRenderEventUpdateFrame) return;
  const VxArSession* handle = nullptr;
  std::shared_ptr<StandinSession> session = EngineState::Get().currentSession(&handle);
  {
    std::lock_guard lock(g_mutex);
    g_issued = session;
    g_issuedHandle = handle;
  }
  if (session) session->IssueRenderEvent();
}

void WaitRendered() {
  const CallerTime::Scope engineWork;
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
  const VxArSession* handle = nullptr;
  {
    std::lock_guard lock(g_mutex);
    session = g_issued;
    handle = g_issuedHandle;
  }
  int32_t status = VXAR_ERROR_NOT_YET_AVAILABLE;
  std::shared_ptr<const FrameData> frame;
  // A session destroyed since the event answers no frame.
  if (session && session == EngineState::Get().currentSession()) frame = session->lastFrame(&status);
  if (outStatus != nullptr) *outStatus = status;
  if (frame && outFrame != nullptr) *outFrame = NewHandle<VxArFrame>(kFamilyFrame, handle, frame);
}

int32_t TextureId() {
  // The camera texture the plugin makes for the app; one per process.
  return 7;
}

void SupportedSemanticMode(const VxArSession* session, int32_t* outMode) {
  if (CheckSessionArg(session) && outMode != nullptr) *outMode = kSemanticModePlane;
}

void Reset() {
  std::lock_guard lock(g_mutex);
  g_issued.reset();
  g_issuedHandle = nullptr;
}

}  // namespace standin::trevane::plugin
