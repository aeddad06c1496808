// Cost of one whole frame of the app at Tracking (at the sample visit's screen and at a phone's), against the
// budget of a 33 ms frame: the start scene merged into the AR scene "Trevane", the session driver updating
// the AR session (the stand-in produces the frame on its render thread and streams its camera picture of the
// sample site into the camera texture), the data provider, the session manager's per-frame work and
// frame-cache trim, the background renderer drawing the camera picture (NV21 to RGBA on the CPU), the
// virtual-world camera over it with its image hooks, and the host link, with the host stand-in on the
// simulated clock. The app is brought to Tracking by one scan answered by the cloud stand-ins on 127.0.0.1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/SimCloud.h"
#include "bench/common/RatioGoal.h"
#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/WorkerPool.h"
#include "platform/io/HttpClient.h"
#include "sdk/ARSession.h"
#include "session/TrevaneScenes.h"
#include "session/VireSessionManager.h"
#include "standins/cloud/business/BusinessService.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"
#include "ui/AppStatics.h"
#include "world/ResourceManager.h"

namespace {

nlohmann::json SampleVisit() {
  std::ifstream in(std::string(VESSA_SOURCE_DIR) + "/assets/sim/sample-visit.json");
  return nlohmann::json::parse(in);
}

// The sample visit's site, filmed by a phone standing at the visit's start; `turning`, the phone looks slowly
// left and right (3 degrees a second), so that every frame's picture is a new one.
std::string SampleSite(bool turning) {
  nlohmann::json visit = SampleVisit();
  nlohmann::json& trajectory = visit["engine"]["trajectory"];
  const nlohmann::json start = trajectory[0];
  trajectory = nlohmann::json::array({start});
  if (turning) {
    const double yaw = start.value("yawDeg", 0.0);
    for (int key = 1; key <= 2000; ++key) {
      nlohmann::json k = start;
      k["t"] = 4.0 * key;
      k["yawDeg"] = yaw + (key % 2 == 1 ? 6.0 : -6.0);
      trajectory.push_back(k);
    }
  }
  visit["engine"].erase("trackingLoss");
  visit["engine"].erase("reasons");
  return visit.dump();
}

// The sample visit's host (its account, location, sensor feeds), without its commands.
std::string ScanningHost() {
  nlohmann::json visit = SampleVisit();
  visit["host"]["commands"] = nlohmann::json::array();
  return nlohmann::json{{"host", visit["host"]}}.dump();
}

class TrackingApp {
 public:
  TrackingApp(int screenWidth, int screenHeight, bool turning) {
    VxStandin_Reset();
    AppStatics::ResetAll();
    const std::string site = SampleSite(turning);
    if (VxStandin_LoadScenarioJson(site.c_str()) != 0) throw std::runtime_error(VxStandin_LastError());
    // The cloud as the main job runs it: the business, positioning and content stand-ins serving the sample
    // site, reached through the addresses of the system's configuration.
    const std::filesystem::path siteRoot = std::filesystem::path(VESSA_BINARY_DIR) / "site";
    const nlohmann::json host = nlohmann::json::parse(ScanningHost())["host"];
    cloud_.Start("", host.value("apiKey", ""), host["account"].value("token", ""), siteRoot.string(), site);
    if (std::filesystem::exists(siteRoot / "resources.json"))
      cloud_.business()->ServeSite(siteRoot / "resources.json", cloud_.contentUrl());
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText(ScanningHost()),
        standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    host_->Start();
    engine_.permissions().SetAuthorized(platform::engine::Permissions::FineLocation, true);
    engine_.screen().SetResolution(screenWidth, screenHeight);
    VireSwitch::switchData().autoVpsScan = 0;
    VireSwitch::switchData().vpsPredetection = 0;  // the scan goes out without an on-device pre-check
    TrevaneScenes::Register(engine_.scenes());
    engine_.scenes().LoadScene(TrevaneScenes::kStartSceneName);
    for (int i = 0; i < 5; ++i)
      Frame();
    engine_.lifecycle().SimulatePause(false);
    // The user's scan, as the main screen's scan button makes it, once the app is Ready and the site's
    // content is in; again after a refused one.
    double nextScan = 0;
    for (int i = 0; i < 3000; ++i) {
      Settle();
      Frame();
      VireSessionManager* m = VireSessionManager::Instance();
      if (m == nullptr) continue;
      if (m->SessionStatus() == VireSessionStatus::Tracking) return;
      const double t = engine_.clock().time();
      if (m->SessionStatus() == VireSessionStatus::Ready && t >= nextScan && ResourceManager::Instance() &&
          !ResourceManager::Instance()->IsloadingResource()) {
        m->MunualVpsRequest(Virelia::QuorModule::RequestType::MunualClick);
        nextScan = t + 6;
      }
    }
    throw std::runtime_error("the app did not reach Tracking");
  }
  ~TrackingApp() {
    OrvaneARSDK::ARSession::Stop();
    host_->Stop();
    cloud_.Stop();
    VxStandin_Reset();
  }
  void Frame() {
    HostStep();
    AppFrame();
    RouteCloud();
  }
  void HostStep() { host_->Sync(); }
  void AppFrame() { engine_.RunFrame(); }
  void RouteCloud() { cloud_.Route(); }

 private:
  // Until the localisation's answer is back: the simulated clock does not run ahead of a request in flight.
  void Settle() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((platform::io::HttpClient::PendingInProcess() > 0 || engine_.workers().running() > 0) &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  platform::engine::Engine engine_;
  vessa::app::SimCloud cloud_;
  std::unique_ptr<standins::host::HostApp> host_;
};

// The system's frame: the host stand-in's own step (on the phone the host runs on its own threads) and the
// routing of the cloud stand-ins' addresses are left out of the timing.
void BM_TrevaneSceneFrameAtTracking(benchmark::State& state) {
  TrackingApp app(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    app.HostStep();
    state.ResumeTiming();
    app.AppFrame();
    state.PauseTiming();
    app.RouteCloud();
    state.ResumeTiming();
  }
}
// The sample visit's screen and a phone's, with the phone still (0) or turning (1).
BENCHMARK(BM_TrevaneSceneFrameAtTracking)
    ->Args({180, 320, 0})
    ->Args({1080, 2340, 0})
    ->Args({180, 320, 1})
    ->Args({1080, 2340, 1})
    ->Unit(benchmark::kMillisecond);

VESSA_BENCH_BUDGET(
    "a whole frame at Tracking with the camera picture at the sample visit's 180x320 screen, "
    "against a 33 ms frame",
    "BM_TrevaneSceneFrameAtTracking/180/320/0", 0.033, 0.01);
VESSA_BENCH_BUDGET(
    "a whole frame at Tracking with the camera picture at a 1080x2340 screen, against a 33 ms "
    "frame",
    "BM_TrevaneSceneFrameAtTracking/1080/2340/0", 0.033, 0.15);
VESSA_BENCH_BUDGET(
    "a whole frame at Tracking with a new camera picture every frame (the phone turning) at the sample "
    "visit's 180x320 screen, against a 33 ms frame",
    "BM_TrevaneSceneFrameAtTracking/180/320/1", 0.033, 0.01);
VESSA_BENCH_BUDGET(
    "a whole frame at Tracking with a new camera picture every frame (the phone turning) at a 1080x2340 "
    "screen, against a 33 ms frame",
    "BM_TrevaneSceneFrameAtTracking/1080/2340/1", 0.033, 0.15);

}  // namespace
