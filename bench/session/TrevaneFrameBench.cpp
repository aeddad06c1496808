// Cost of one whole frame of the app at Ready (at the sample visit's screen and at a phone's), against the
// budget of a 33 ms frame: the start scene merged into the AR scene "Trevane", the
// session driver updating the AR session (the stand-in renders the frame on its render thread), the data
// provider, the session manager's per-frame work and frame-cache trim, the background renderer drawing the
// camera image (NV21 to RGBA on the CPU) and the host link, with the host stand-in on the simulated clock.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "bench/common/RatioGoal.h"
#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "sdk/ARSession.h"
#include "session/AppStatics.h"
#include "session/TrevaneScenes.h"
#include "session/VireSessionManager.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"

namespace {

constexpr const char* kHost = R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]},
  "gps": {"tracks": [{"every": 0.2, "accuracy": 5, "until": 100000,
                      "points": [{"t": 0, "latitude": 31.2304, "longitude": 121.4737, "altitude": 4}]}]}}})";
constexpr const char* kEngine =
    R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5}]}})";

class ReadyApp {
 public:
  explicit ReadyApp(int screenWidth = 0, int screenHeight = 0) {
    VxStandin_Reset();
    AppStatics::ResetAll();
    if (VxStandin_LoadScenarioJson(kEngine) != 0) throw std::runtime_error(VxStandin_LastError());
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText(kHost),
        standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    host_->Start();
    engine_.permissions().SetAuthorized(platform::engine::Permissions::FineLocation, true);
    if (screenWidth > 0) engine_.screen().SetResolution(screenWidth, screenHeight);
    TrevaneScenes::Register(engine_.scenes());
    engine_.scenes().LoadScene(TrevaneScenes::kStartSceneName);
    for (int i = 0; i < 5; ++i)
      Frame();
    engine_.lifecycle().SimulatePause(false);
    for (int i = 0; i < 300; ++i) {
      Frame();
      if (auto* m = VireSessionManager::Instance(); m && m->SessionStatus() == VireSessionStatus::Ready)
        return;
    }
    throw std::runtime_error("the app did not reach Ready");
  }
  ~ReadyApp() {
    OrvaneARSDK::ARSession::Stop();
    host_->Stop();
    VxStandin_Reset();
  }
  void Frame() {
    host_->Sync();
    engine_.RunFrame();
  }

 private:
  platform::engine::Engine engine_;
  std::unique_ptr<standins::host::HostApp> host_;
};

void BM_TrevaneSceneFrameAtReady(benchmark::State& state) {
  ReadyApp app(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state)
    app.Frame();
}
// The sample visit's screen and a phone's.
BENCHMARK(BM_TrevaneSceneFrameAtReady)->Args({180, 320})->Args({1080, 2340})->Unit(benchmark::kMillisecond);

VESSA_BENCH_BUDGET("a whole frame at the sample visit's 180x320 screen, against a 33 ms frame",
                   "BM_TrevaneSceneFrameAtReady/180/320", 0.033, 0.01);
VESSA_BENCH_BUDGET("a whole frame at a 1080x2340 screen, against a 33 ms frame",
                   "BM_TrevaneSceneFrameAtReady/1080/2340", 0.033, 0.15);

}  // namespace
