// One occlusion frame as the occlusion provider runs it: the person mask of the HD frame (segmentation
// stand-in), the occlusion library's processing (stand-in "VazIza", through its wrapper) and the uploads of
// its four outputs into the textures, against a memcpy of the same bytes (the frame's inputs and outputs).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/common/RatioGoal.h"
#include "platform/native/NativeFunction.h"
#include "platform/native/abi/SegmentationAbi.h"
#include "platform/render/Texture2D.h"
#include "recognition/RGBOcclusionAPI.h"

namespace {

using namespace platform::native;
using platform::render::Texture2D;
using platform::render::TextureFormat;

// A depth row takes 512 bytes for 240 pixels, so the depth buffer is 512 x 180 = 92160 bytes;
// sizing it from the width alone would make it too short.
constexpr int kW = 640, kH = 480, kDw = 240, kDh = 180, kDepthStride = 512, kMask = 288;
constexpr int kHdW = 1440, kHdH = 1080;
// Two bytes for each of 640 x 480 pixels, 614400 in all: the exact length of one RHalf texture of
// that size, as the uploads pass it.
constexpr std::size_t kSingle = static_cast<std::size_t>(kW) * kH * 2;
constexpr std::size_t kColour = static_cast<std::size_t>(kHdW) * kHdH * 4;
// Inputs read and outputs written by one frame.
constexpr std::size_t kFrameBytes =
    kHdW * kHdH * 3 / 2 + kW * kH * 3 / 2 + kDepthStride * kDh + kMask * kMask + 4 * kSingle + kColour;

// The signature comes from the ABI header's declaration but the symbol is given as text, so the
// compiler does not catch a misspelt name.
const NativeFunction<decltype(SegSyncCreate)> SegCreate(kSegmentationLibrary, "SegSyncCreate");
const NativeFunction<decltype(SegSyncProcess)> SegRun(kSegmentationLibrary, "SegSyncProcess");

// Wraps a buffer without copying it: the image holds the vector's own pointer, so the vector must
// outlive the image and must not be resized while it is in use. The byte count is the whole
// buffer's, row padding included.
RGBOcclusionAPI::VxRgbdOccImage Of(std::vector<std::uint8_t>& bytes, int width, int height) {
  return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), bytes.data(),
          static_cast<std::uint32_t>(bytes.size()), 0};
}

// Everything that happens once (model files, both libraries' set-up, buffers, textures) stays
// outside the timed loop, which holds only the work repeated for each frame. A set-up call that
// returns nonzero skips the benchmark with its reason.
void BM_OcclusionFrame(benchmark::State& state) {
  // The process id keeps two runs at the same time from sharing, and at the end deleting, one
  // folder.
  const std::filesystem::path models =
      std::filesystem::temp_directory_path() / ("vessa_bench_occlusion_" + std::to_string(::getpid()));
  std::filesystem::create_directories(models);
  // Each stream is a temporary destroyed at the end of its statement, so both files are closed and
  // flushed before SegCreate is given the folder.
  std::ofstream(models / kSegPersonModelFile) << "person";
  std::ofstream(models / kSegMultiClassModelFile) << "multi-class";
  if (SegCreate(VxSlamDdkModelPara{1, 3, 0, 0, 0, 0}, models.c_str()) != 0) {
    state.SkipWithError("segmentation model not created");
    return;
  }
  // Grey frames: the work does not depend on what they show.
  std::vector<std::uint8_t> hd(kHdW * kHdH * 3 / 2, 128), colour(kW * kH * 3 / 2, 128);
  std::vector<std::uint8_t> depth(kDepthStride * kDh, 0x10);
  // Allocated and zeroed once, so the loop times neither allocation nor the first touch of these
  // pages.
  std::vector<std::uint8_t> depthOut(kSingle), narrow(kSingle), wide(kSingle), dilated(kSingle),
      rgba(kColour);
  RGBOcclusionAPI api;
  RGBOcclusionAPI::VxRgbdInitParameters para{};
  para.camera = {kW, kH, kDw, kDh, 500, 500, 320, 240, 190.48125, 190.05032, 117.859085, 89.97056, {}};
  para.cloudPointType = 1;
  para.depthRangeType = 1;
  para.imagesegmentationPath = "";
  if (api.RGBOcclusionInit(para) != 0) {
    state.SkipWithError("occlusion instance not created");
    return;
  }
  auto blurTex = std::make_shared<Texture2D>(kW, kH, TextureFormat::RHalf, false);
  auto blur15Tex = std::make_shared<Texture2D>(kW, kH, TextureFormat::RHalf, false);
  auto dilatedTex = std::make_shared<Texture2D>(kW, kH, TextureFormat::RHalf, false);
  auto colourTex = std::make_shared<Texture2D>(kHdW, kHdH, TextureFormat::RGBA32, false);
  // The views are built once and reused by every iteration, which holds because none of the
  // vectors changes size after this point.
  auto hdImg = Of(hd, kHdW, kHdH), colourImg = Of(colour, kW, kH), depthImg = Of(depth, kDw, kDh);
  auto depthBuf = Of(depthOut, kW, kH), blurBuf = Of(narrow, kW, kH), blur15Buf = Of(wide, kW, kH);
  auto dilatedBuf = Of(dilated, kW, kH), colourBuf = Of(rgba, kHdW, kHdH);
  const RGBOcclusionAPI::VxRgbdOccPose6DOF pose{1e18, 0, 1, 0, 0, 0, 0, 0, 0};
  for (auto _ : state) {
    // Filled in by the segmentation call and handed on uncopied, so SegRun has to come before
    // personImg is built from it.
    std::uint8_t* mask = nullptr;
    const VxSlamSegModelInput input{hd.data(),
                                    kHdW,
                                    kHdH,
                                    3,
                                    90,
                                    static_cast<std::int32_t>(hd.size()),
                                    static_cast<std::int32_t>(SegModelType::Person1C)};
    SegRun(input, kMask, kMask, &mask);
    const RGBOcclusionAPI::VxRgbdOccImage personImg{kMask, kMask, mask, kMask * kMask, 0};
    const float cloud[1] = {0};
    api.RGBOcclusionProcessing(colourImg, hdImg, depthImg, personImg, cloud, 1, pose, depthBuf, 0, blurBuf,
                               blur15Buf, dilatedBuf, colourBuf);
    // The raw bytes go in before Apply; the other way round, each upload would carry the previous
    // iteration's picture. depthOut is written by the processing but has no texture here.
    blurTex->LoadRawTextureData(narrow.data(), kSingle);
    blurTex->Apply(false);
    blur15Tex->LoadRawTextureData(wide.data(), kSingle);
    blur15Tex->Apply(false);
    dilatedTex->LoadRawTextureData(dilated.data(), kSingle);
    dilatedTex->Apply(false);
    colourTex->LoadRawTextureData(rgba.data(), kColour);
    colourTex->Apply(false);
    benchmark::DoNotOptimize(colourTex->gpuPixels());
  }
  api.RGBOcclusionDestroy();
  std::filesystem::remove_all(models);
  // The same byte count as the memcpy peer reports, so the two throughput figures compare
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_OcclusionFrame)->Unit(benchmark::kMillisecond);

void BM_MemcpyOcclusionFrameBytes(benchmark::State& state) {
  // 11647104 bytes, with the 288 x 288 mask counted once although one library writes it and the
  // other reads it. Both vectors are filled here, so page faults fall outside the loop.
  std::vector<std::uint8_t> source(kFrameBytes, 7), dest(kFrameBytes);
  for (auto _ : state) {
    // DoNotOptimize and ClobberMemory after the copy make its result count as read; without them
    // the compiler could drop the copy.
    std::memcpy(dest.data(), source.data(), source.size());
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
// The ratio goal below finds both benchmarks by name as text, so a renamed function needs its
// string changed too.
BENCHMARK(BM_MemcpyOcclusionFrameBytes)->Unit(benchmark::kMillisecond);

// Most of the frame is the library's own per-pixel work (blurs, dilation, the colour conversion), which the
// stand-in does in plain loops.
VESSA_BENCH_RATIO("one occlusion frame (mask, processing, uploads) against a memcpy of its bytes",
                  "BM_OcclusionFrame", "BM_MemcpyOcclusionFrameBytes", 60.0);

}  // namespace
