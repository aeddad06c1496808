// The camera background as the app draws it at 1080x2340 after Ready: an HD NV21 camera picture (1440 x
// 1080) turned a quarter for the portrait screen with the crop the session's display coordinates give (the
// picture's full width along the screen's height, the middle 61.5 % of its height across its width), against
// libyuv turning the part of the picture that crop shows from NV21 into RGBA. Drawn once with a new picture
// every frame (the background converts what it shows of it), and once with the same picture again (a
// picture that has not changed is not converted again). The part shown is 38 % of the target's pixels, which
// the pass writes whole (10 MB, where that peer writes 3.8 MB): the new picture is also set against libyuv
// converting a frame of the target's size (the peer of BlitBench.cpp), which writes as many bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <libyuv/convert_argb.h>

#include "bench/common/RatioGoal.h"
#include "bench/platform/render/ScreenBlit.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace {

using platform::render::RenderTexture;
using platform::render::Texture2D;

constexpr int kPictureWidth = 1440, kPictureHeight = 1080;
// The crop across the picture's height: v from 0.1923 to 0.8077.
constexpr float kCropLow = 0.1923f, kCropHigh = 0.8077f;
// The picture rows the crop shows, whole chroma pairs.
constexpr int kFirstRow = static_cast<int>(kPictureHeight * (1 - kCropHigh)) & ~1;
constexpr int kLastRow = (static_cast<int>(kPictureHeight * (1 - kCropLow)) + 2) & ~1;

std::shared_ptr<Texture2D> Picture(std::uint8_t seed) {
  auto camera = std::make_shared<Texture2D>(kPictureWidth, kPictureHeight * 3 / 2,
                                            platform::render::TextureFormat::R8, false);
  for (std::size_t i = 0; i < camera->pixels().byteSize(); ++i)
    camera->pixels().data()[i] = static_cast<std::uint8_t>(i * 31);
  // The pictures differ only in the last chroma pair of the part shown: telling them apart reads it all.
  const std::size_t lastShownChroma = static_cast<std::size_t>(kPictureWidth) * kPictureHeight +
                                      static_cast<std::size_t>(kLastRow / 2 - 1) * kPictureWidth +
                                      kPictureWidth - 2;
  camera->pixels().data()[lastShownChroma] = seed;
  camera->Apply();
  return camera;
}

// Draws the cropped background; with `newPictures` every iteration draws the other of two pictures.
void DrawCropped(benchmark::State& state, bool newPictures) {
  const std::shared_ptr<Texture2D> pictures[2] = {Picture(1), Picture(2)};
  auto dest = std::make_shared<RenderTexture>(vessa::bench::kScreenWidth, vessa::bench::kScreenHeight);
  dest->Create();
  platform::render::Material background(platform::render::CpuShaders::kCameraBackground);
  background.SetVector("_UvLeftTopBottom", {1, kCropHigh, 0, kCropHigh});
  background.SetVector("_UvRightTopBottom", {1, kCropLow, 0, kCropLow});
  std::size_t frame = 0;
  for (auto _ : state) {
    platform::render::Graphics::Blit(pictures[newPictures ? frame++ % 2 : 0].get(), dest.get(), background);
    benchmark::DoNotOptimize(dest->pixels().data());
  }
}

void BM_CameraBackgroundCropNewPicture(benchmark::State& state) {
  DrawCropped(state, true);
}
BENCHMARK(BM_CameraBackgroundCropNewPicture)->Unit(benchmark::kMillisecond);

void BM_CameraBackgroundCropSamePicture(benchmark::State& state) {
  DrawCropped(state, false);
}
BENCHMARK(BM_CameraBackgroundCropSamePicture)->Unit(benchmark::kMillisecond);

// The peer: libyuv turning the rows of the picture the crop shows, at their full width, into RGBA.
void BM_LibyuvNv21ToRgbaVisibleArea(benchmark::State& state) {
  std::vector<std::uint8_t> nv21(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 3 / 2);
  for (std::size_t i = 0; i < nv21.size(); ++i)
    nv21[i] = static_cast<std::uint8_t>(i * 31);
  const int rows = kLastRow - kFirstRow;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPictureWidth) * rows * 4);
  const std::uint8_t* y = nv21.data() + static_cast<std::size_t>(kFirstRow) * kPictureWidth;
  const std::uint8_t* vu = nv21.data() + static_cast<std::size_t>(kPictureWidth) * kPictureHeight +
                           static_cast<std::size_t>(kFirstRow / 2) * kPictureWidth;
  for (auto _ : state) {
    libyuv::NV21ToABGR(y, kPictureWidth, vu, kPictureWidth, rgba.data(), kPictureWidth * 4, kPictureWidth,
                       rows);
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPictureWidth * rows);
}
BENCHMARK(BM_LibyuvNv21ToRgbaVisibleArea)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO(
    "camera background at 1080x2340 with the app's crop and a new picture every frame, against libyuv's "
    "NV21 to RGBA of the part shown",
    "BM_CameraBackgroundCropNewPicture", "BM_LibyuvNv21ToRgbaVisibleArea", 1.5);
VESSA_BENCH_RATIO(
    "camera background at 1080x2340 with the app's crop and a new picture every frame, against libyuv's "
    "NV21 to RGBA of a frame that size",
    "BM_CameraBackgroundCropNewPicture", "BM_LibyuvNv21ToRgbaScreenFrame", 1.5);
VESSA_BENCH_RATIO(
    "camera background at 1080x2340 with the app's crop and the picture unchanged, against libyuv's NV21 "
    "to RGBA of the part shown",
    "BM_CameraBackgroundCropSamePicture", "BM_LibyuvNv21ToRgbaVisibleArea", 1.5);

}  // namespace
