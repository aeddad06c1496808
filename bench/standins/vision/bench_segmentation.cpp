// The segmentation stand-in per frame: one QUORMC run and one side judgement (shares, JPEG, mask
// to send) on a 1280 x 720 frame of the synthetic scene, and the model run alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/native/NativeFunction.h"
#include "platform/native/abi/SegmentationAbi.h"
#include "standins/trevane/scenario/SyntheticScene.h"
#include "tests/common/SyntheticFrames.h"

namespace {

using namespace platform::native;
using namespace standin::trevane;

// Taking each signature from the ABI header with decltype lets the compiler check the calls below
// against the declared functions.
const NativeFunction<decltype(SegSyncCreate)> Create(kSegmentationLibrary, "SegSyncCreate");
const NativeFunction<decltype(SegSyncProcess)> Run(kSegmentationLibrary, "SegSyncProcess");
const NativeFunction<decltype(SideEndJudgementProcess)> Judge(kSegmentationLibrary,
                                                              "SideEndJudgementProcess");

constexpr int kW = 1280, kH = 720;

// A wide facade 20 m away with a row of nine people 5 m ahead and a tree, seen slightly from below.
std::vector<uint8_t> Frame() {
  SyntheticScene scene;
  scene.buildings.push_back({-60, 20, 60, 20, 30});
  // Nine people 1.5 m apart: i = -4 stands at x = -6 and i = 4 at x = 6.
  for (int i = -4; i <= 4; ++i)
    scene.people.push_back({i * 1.5, 5, 0.25, 1.8});
  scene.trees.push_back({-6, 8, 1.5, 7});
  return vessa::test::RenderNv21(scene, {.width = kW, .height = kH, .focal = 1000, .tiltDegrees = 10});
}

// Creates the model on the first call and remembers the outcome, failure included, so both
// benchmarks share one model and neither pays for its creation inside the timed loop.
bool Ready() {
  static const bool ready = [] {
    const auto folder = std::filesystem::temp_directory_path() / "vessa_bench_seg_model";
    std::filesystem::create_directories(folder);
    // Each temporary stream is destroyed at the end of its statement, so both files are flushed
    // and closed before Create is given the folder.
    std::ofstream(folder / kSegPersonModelFile) << "person";
    std::ofstream(folder / kSegMultiClassModelFile) << "multi-class";
    return Create({1, 3, 0, 0, 0, 0}, folder.c_str()) == 0;
  }();
  return ready;
}

// The result carries a pointer into the frame, not a copy, so the vector must outlive every call
// that uses it.
VxSlamSegModelInput Input(const std::vector<uint8_t>& frame) {
  return {frame.data(),
          kW,
          kH,
          3,
          90,
          static_cast<int32_t>(frame.size()),
          static_cast<int32_t>(SegModelType::QUORMC)};
}

void BM_SegmentationModelRun(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("segmentation model not created");
  const std::vector<uint8_t> frame = Frame();
  for (auto _ : state) {
    // Run receives the address of this pointer and reports the mask through it; starting from null
    // keeps one pass's result out of the next.
    uint8_t* mask = nullptr;
    benchmark::DoNotOptimize(Run(Input(frame), kSegMaskSize, kSegMaskSize, &mask));
    benchmark::DoNotOptimize(mask);
  }
}
BENCHMARK(BM_SegmentationModelRun)->Unit(benchmark::kMillisecond);

void BM_SegmentationPerFrame(benchmark::State& state) {
  if (!Ready()) return state.SkipWithError("segmentation model not created");
  const std::vector<uint8_t> frame = Frame();
  // Allocated once, outside the timed loop: 921,600 bytes for the mask and 2,764,800 for the
  // three-byte-per-pixel image. The cast makes the products size_t.
  std::vector<uint8_t> outMask(static_cast<size_t>(kW) * kH), outImg(static_cast<size_t>(kW) * kH * 3);
  for (auto _ : state) {
    uint8_t* mask = nullptr;
    Run(Input(frame), kSegMaskSize, kSegMaskSize, &mask);
    // Zeroed and pointed at the same two buffers on every pass, so no field carries over from the
    // previous judgement.
    OutputSegResult out{};
    out.outMask = outMask.data();
    out.outImg = outImg.data();
    benchmark::DoNotOptimize(Judge({kW, kH, frame.data(), kSegMaskSize, kSegMaskSize, mask}, &out));
  }
  // One item is one frame, so the reported rate reads as frames per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentationPerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
