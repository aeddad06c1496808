// The watermark pass at 1080 x 2340 as a photo or a recorded frame takes it (the picture copied, a 176 x 24
// watermark with soft alpha blended over its lower left), against the plain blit of the same frame
// (BM_BlitCopy).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/common/RatioGoal.h"
#include "bench/platform/render/ScreenBlit.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace {

using platform::render::Texture2D;
using platform::render::TextureFormat;

constexpr int kWidth = vessa::bench::kScreenWidth;
constexpr int kHeight = vessa::bench::kScreenHeight;
constexpr int kMarkWidth = 176, kMarkHeight = 24;

void BM_WaterMark(benchmark::State& state) {
  // White letters on a clear ground with soft edges: every alpha from 0 to 1 occurs.
  auto mark = std::make_shared<Texture2D>(kMarkWidth, kMarkHeight, TextureFormat::RGBA32, false);
  for (int y = 0; y < kMarkHeight; ++y)
    for (int x = 0; x < kMarkWidth; ++x)
      mark->pixels().Write(x, y, {1.0f, 1.0f, 1.0f, static_cast<float>((x * 7 + y * 13) % 256) / 255.0f});
  mark->Apply(false);
  platform::render::Material material(platform::render::CpuShaders::kWaterMark);
  material.SetTexture("_WaterMarkTex", mark);
  // The rectangle the watermark component gives a picture of this size.
  material.SetFloat("_LeftPosition", 0.067f);
  material.SetFloat("_BottomPosition", 0.032f);
  material.SetFloat("_RightPosition", 0.067f + kMarkWidth / static_cast<float>(kWidth));
  material.SetFloat("_TopPosition", 0.032f + kMarkHeight / static_cast<float>(kHeight));
  vessa::bench::TimeScreenBlit(state, &material);
}
BENCHMARK(BM_WaterMark)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO("the watermark pass at 1080x2340 against a plain blit", "BM_WaterMark", "BM_BlitCopy", 5.0);

}  // namespace
