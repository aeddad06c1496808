// A full-screen blit (1080 x 2340 RGBA) against memcpy of the same bytes, the same blit through a CPU shader
// pass (the tint test shader) for the cost of a generic per-pixel pass, and the built-in camera background
// drawing an HD NV21 camera picture (1440 x 1080) over the full screen with the crop the app sets, as every
// AR frame does, against libyuv converting a screen-sized NV21 frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <libyuv/convert_argb.h>

#include "bench/common/RatioGoal.h"
#include "bench/platform/render/ScreenBlit.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Texture2D.h"

namespace {

using platform::render::RenderTexture;

constexpr int kWidth = vessa::bench::kScreenWidth;
constexpr int kHeight = vessa::bench::kScreenHeight;

void BM_BlitCopy(benchmark::State& state) {
  vessa::bench::TimeScreenBlit(state, nullptr);
}
BENCHMARK(BM_BlitCopy)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
  std::vector<std::uint8_t> source(static_cast<std::size_t>(kWidth) * kHeight * 4, 7);
  std::vector<std::uint8_t> dest(source.size());
  for (auto _ : state) {
    std::memcpy(dest.data(), source.data(), source.size());
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

void BM_BlitThroughCpuShader(benchmark::State& state) {
  auto source = std::make_shared<RenderTexture>(kWidth, kHeight);
  source->pixels().Fill({0.2f, 0.4f, 0.6f, 1.0f});
  auto dest = std::make_shared<RenderTexture>(kWidth, kHeight);
  platform::render::Material tint(platform::render::Shader::Find(platform::render::ShaderRegistry::kTint));
  tint.SetColor("_Color", {1.0f, 0.5f, 0.5f, 1.0f});
  for (auto _ : state) {
    platform::render::Graphics::Blit(source.get(), dest.get(), tint);
    benchmark::DoNotOptimize(dest->pixels().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_BlitThroughCpuShader)->Unit(benchmark::kMillisecond);

void BM_CameraBackgroundNv21(benchmark::State& state) {
  constexpr int kCameraWidth = 1440, kCameraHeight = 1080;
  auto camera = std::make_shared<platform::render::Texture2D>(kCameraWidth, kCameraHeight * 3 / 2,
                                                              platform::render::TextureFormat::R8, false);
  for (std::size_t i = 0; i < camera->pixels().byteSize(); ++i)
    camera->pixels().data()[i] = static_cast<std::uint8_t>(i * 31);
  camera->Apply();
  auto dest = std::make_shared<RenderTexture>(kWidth, kHeight);
  platform::render::Material background(platform::render::CpuShaders::kCameraBackground);
  // What the app sets at 1080x2340 after Ready (the session's transformed display coordinates): the
  // landscape picture turned a quarter for the portrait screen, its full width shown along the screen's
  // height and the middle 61.5 % of its height across the screen's width.
  background.SetVector("_UvLeftTopBottom", {1, 0.8077f, 0, 0.8077f});
  background.SetVector("_UvRightTopBottom", {1, 0.1923f, 0, 0.1923f});
  for (auto _ : state) {
    platform::render::Graphics::Blit(camera.get(), dest.get(), background);
    benchmark::DoNotOptimize(dest->pixels().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_CameraBackgroundNv21)->Unit(benchmark::kMillisecond);

// The peer of the camera background: libyuv turning an NV21 frame of the screen's size into RGBA.
void BM_LibyuvNv21ToRgbaScreenFrame(benchmark::State& state) {
  std::vector<std::uint8_t> nv21(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
  for (std::size_t i = 0; i < nv21.size(); ++i)
    nv21[i] = static_cast<std::uint8_t>(i * 31);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    libyuv::NV21ToABGR(nv21.data(), kWidth, nv21.data() + static_cast<std::size_t>(kWidth) * kHeight, kWidth,
                       rgba.data(), kWidth * 4, kWidth, kHeight);
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_LibyuvNv21ToRgbaScreenFrame)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO("camera background at 1080x2340 against libyuv's NV21 to RGBA of a frame that size",
                  "BM_CameraBackgroundNv21", "BM_LibyuvNv21ToRgbaScreenFrame", 1.5);
VESSA_BENCH_RATIO("the generic tint pass at 1080x2340 against a plain blit", "BM_BlitThroughCpuShader",
                  "BM_BlitCopy", 5.0);

}  // namespace
