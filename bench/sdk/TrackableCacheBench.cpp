// Cost of one refresh of the trackable cache with 1,000 trackables: the frame's updated list and the
// session's list read from the engine, every item passed through the factory (each a cache hit whose extra
// native reference goes back at once), and the NEW list rebuilt.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/ARFrame.h"
#include "sdk/ARPoint.h"
#include "sdk/ARSession.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"

namespace {

using namespace OrvaneARSDK;

// 1,000 points in a grid 2 to 12 m ahead, all there from the first frame.
std::string ThousandPoints() {
  std::string points;
  for (int i = 0; i < 1000; ++i) {
    if (i > 0) points += ",";
    points += "{\"appearFrame\": 0, \"position\": [" + std::to_string((i % 10) * 0.3 - 1.5) + ", " +
              std::to_string((i / 10 % 10) * 0.3 - 1.5) + ", " + std::to_string(-2.0 - (i / 100)) + "]}";
  }
  return R"({"engine": {"trackables": {"planes": [], "points": [)" + points + "]}}}";
}

void BM_TrackableCacheRefresh1000(benchmark::State& state) {
  VxStandin_Reset();
  if (VxStandin_LoadScenarioJson(ThousandPoints().c_str()) != 0) {
    state.SkipWithError(VxStandin_LastError());
    return;
  }
  standins::host::HostApp host(standins::host::HostScenario::FromText(
      R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]}}})"));
  host.Start();
  ARWorldTrackingConfig config;
  try {
    ARSession::CreateSession();
    ARSession::Config(config);
    ARSession::Resume();
    ARSession::Update();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    ARSession::Stop();
    return;
  }
  std::vector<std::shared_ptr<ARPoint>> points;
  ARFrame::GetTrackables(&points, ARTrackableQueryFilter::ALL);  // the wrappers are made once
  if (points.size() != 1000) state.SkipWithError("the scenario's 1,000 points are not listed");
  // Without a running engine every call is a fresh refresh.
  for (auto _ : state) {
    ARFrame::GetTrackables(&points, ARTrackableQueryFilter::ALL);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  points.clear();
  ARSession::Stop();
  host.Stop();
  VxStandin_Reset();
}
BENCHMARK(BM_TrackableCacheRefresh1000)->Unit(benchmark::kMicrosecond);

}  // namespace
