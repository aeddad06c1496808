// The occlusion composite at 1080 x 2340 as the occlusion provider feeds it on a portrait phone (colour image
// 1440 x 1080 and image-size masks turned a quarter, a person over a fifth of the frame), against the plain
// blit of the same frame (BM_BlitCopy).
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

constexpr int kImageWidth = 640, kImageHeight = 480;

void BM_OcclusionComposite(benchmark::State& state) {
  auto colour = std::make_shared<Texture2D>(1440, 1080, TextureFormat::RGBA32, false);
  colour->pixels().Fill({0.5f, 0.3f, 0.1f, 1.0f});
  colour->Apply(false);
  auto mask = std::make_shared<Texture2D>(kImageWidth, kImageHeight, TextureFormat::RHalf, false);
  auto depth = std::make_shared<Texture2D>(kImageWidth, kImageHeight, TextureFormat::RHalf, false);
  // A person in the middle: full inside, a soft rim around.
  for (int y = 120; y < 420; ++y)
    for (int x = 260; x < 380; ++x) {
      const bool rim = x < 275 || x >= 365 || y < 135;
      mask->pixels().Write(x, y, {rim ? 0.5f : 1.0f, 0, 0, 1});
      depth->pixels().Write(x, y, {0.3f, 0, 0, 1});
    }
  mask->Apply(false);
  depth->Apply(false);
  platform::render::Material material(platform::render::CpuShaders::kOcclusionComposite);
  material.SetTexture("_CameraTex", colour);
  material.SetTexture("_BlurTex", mask);
  material.SetTexture("_Blur15Tex", mask);
  material.SetTexture("_DilateDepthTex", depth);
  material.SetFloat("_Ratio", 200.0f);
  material.SetVector("_ColorTransition", {664.0f / 1080, 208.0f / 1080, 1, 0});
  material.SetVector("_Transition", {295.0f / 480, 92.5f / 480, 1, 0});
  material.SetFloat("_Angle", 90.0f * 0.017453292f);
  vessa::bench::TimeScreenBlit(state, &material);
}
BENCHMARK(BM_OcclusionComposite)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO("the occlusion composite at 1080x2340 against a plain blit", "BM_OcclusionComposite",
                  "BM_BlitCopy", 5.0);

}  // namespace
