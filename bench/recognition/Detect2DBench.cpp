// The 2D step of one frame at detect mode 0: the HD camera frame (1440 x 1080 NV21 of the synthetic scene
// with a recognisable object) through the detector stand-in, the 480-byte result copied in and out, and the
// recognition switch's 2D step; against a memcpy of the same frame, the least any per-frame look at it costs.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/RatioGoal.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "recognition/DetectManager.h"
#include "recognition/Recognition2DAPI.h"
#include "recognition/SUInteractiveManager.h"
#include "standins/trevane/scenario/ObjectClassColour.h"
#include "standins/trevane/scenario/SyntheticScene.h"
#include "ui/AppStatics.h"

namespace {

using namespace standin::trevane;

constexpr int kW = 1440, kH = 1080;
constexpr int kClasses = 12;

std::vector<uint8_t> HdFrame() {
  SyntheticScene scene;
  scene.buildings.push_back({-60, 30, 60, 30, 30});
  scene.trees.push_back({-6, 12, 1.5, 7});
  scene.people.push_back({3, 9, 0.3, 1.7});
  scene.recognisables.push_back({"drum", {0.5, 6, 0.75}, {1, 1, 1.5}, 3, 1, 12});
  SyntheticScene::Camera camera;
  const Vec3 forward{0, 1, 0}, right{1, 0, 0};
  camera.utmPose = {Quat::FromAxes(right, forward.Cross(right), forward), {0, 0, 1.5}};
  camera.fx = camera.fy = 500 * kW / 640.0;
  camera.cx = kW / 2.0;
  camera.cy = kH / 2.0;
  camera.width = kW;
  camera.height = kH;
  std::vector<uint8_t> nv21(static_cast<size_t>(kW) * kH * 3 / 2);
  scene.RenderNv21(camera, 1, nv21.data());
  return nv21;
}

// An engine whose recognition folder holds the region's model, with the detector loaded for the region.
struct Stage {
  platform::engine::Engine engine;
  Recognition2DAPI api;
  std::vector<uint8_t> frame = HdFrame();
  Recognition2DAPI::MultiObjectResult results = Recognition2DAPI::InitMultiObjectResult();

  Stage() {
    AppStatics::ResetAll();
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-bench-detect-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    engine.resources().SetPersistentDataPath(pattern);
    std::filesystem::create_directories(DetectManager::ROOT_DIR());
    std::ofstream model(DetectManager::ROOT_DIR() + "bench_2d.model");
    model << "VIRELIA-DETECT-MODEL 1\nclasses " << kClasses << "\n";
    for (int c = 0; c < kClasses; ++c) {
      const auto k = ObjectClassColour(c);
      model << "class " << c << " " << int(k.y) << " " << int(k.u) << " " << int(k.v) << "\n";
    }
    model.close();
    DetectManager::regionInfo& region = DetectManager::Instance()->regionInfoNow;
    region.file2D = "bench_2d.model";
    region.classNum2D = kClasses;
    region.classNum3D = 2;
    region.mapping2D = {3, 5};
    region.mapping3D = {0, 1};
    api.Recon2DInit(0, 0);
  }
};

void BM_Detect2DStep(benchmark::State& state) {
  Stage stage;
  int count = 0;
  for (auto _ : state) {
    count = 0;
    const int status = stage.api.Recon2DDetect(stage.frame.data(), kW, kH, stage.results, count, 0);
    benchmark::DoNotOptimize(status);
    SUInteractiveManager::Instance()->refresh2D(stage.results, count);
  }
  if (count != 1) state.SkipWithError("the detector must find the drum");
  stage.api.Recon2DModelUint();
}
BENCHMARK(BM_Detect2DStep)->Unit(benchmark::kMicrosecond);

void BM_HdFrameMemcpy(benchmark::State& state) {
  const std::vector<uint8_t> frame = HdFrame();
  std::vector<uint8_t> copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HdFrameMemcpy)->Unit(benchmark::kMicrosecond);

VESSA_BENCH_RATIO("2D step of an HD frame at detect mode 0 against a memcpy of the frame", "BM_Detect2DStep",
                  "BM_HdFrameMemcpy", 2.0);

}  // namespace
