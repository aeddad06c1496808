// Cost of one ARSession::Update: the state gate, releasing the previous frame, the render-thread hand-off
// (render event 1, wait, fetch) and storing the new frame; against the bare hand-off through the plugin's C
// calls, so the SDK's own share shows as the difference.
#include <benchmark/benchmark.h>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARSession.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"

namespace {

using OrvaneARSDK::ARSession;

void BM_ARSessionUpdate(benchmark::State& state) {
  VxStandin_Reset();
  standins::host::HostApp host(standins::host::HostScenario::FromText(
      R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]}}})"));
  host.Start();
  OrvaneARSDK::ARWorldTrackingConfig config;
  try {
    ARSession::CreateSession();
    ARSession::Config(config);
    ARSession::Resume();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    ARSession::Stop();
    return;
  }
  for (auto _ : state)
    ARSession::Update();
  ARSession::Stop();
  host.Stop();
}
BENCHMARK(BM_ARSessionUpdate);

void BM_PluginHandoffOnly(benchmark::State& state) {
  const auto& api = platform::native::TrevaneBindings::Get();
  VxStandin_Reset();
  static int env = 1, activity = 2;
  VxArSession* session = nullptr;
  if (api.VxArSession_create(&env, &activity, &session) != 0) {
    state.SkipWithError("session create failed");
    return;
  }
  // Configured like the SDK's default world configuration (depth on), so both produce the same frames.
  VxArConfig* config = nullptr;
  api.VxArConfig_create(session, &config);
  api.VxArConfig_setEnableItem(session, config, platform::native::kEnableItemDepth);
  api.VxArSession_configure(session, config);
  api.VxArSession_resume(session);
  VxArFrame* frame = nullptr;
  for (auto _ : state) {
    if (frame != nullptr) api.VxArFrame_destroy(frame);
    frame = nullptr;
    api.SetCurrentSessionHandle(session);
    api.GetRenderEventFunc()(1);
    api.WaitForRenderingThreadFinished();
    int32_t status = 0;
    api.GetCurrentFrameHandleAndStatus(&frame, &status);
    benchmark::DoNotOptimize(frame);
  }
  if (frame != nullptr) api.VxArFrame_destroy(frame);
  api.VxArSession_destroy(session);
  api.VxArConfig_destroy(config);
}
BENCHMARK(BM_PluginHandoffOnly);

}  // namespace
