// The panoramic sky at 1080 x 2340, as the panorama camera draws it every frame while a panorama is shown (a
// picture mapped around the viewer, seen through a 60 degree camera looking a little up and to the side),
// against the plain blit of the same frame (BM_BlitCopy) and against the frame's 33 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/common/RatioGoal.h"
#include "bench/platform/render/ScreenBlit.h"
#include "platform/render/Material.h"
#include "platform/render/PanoramicSky.h"
#include "platform/render/ShaderRegistry.h"

namespace {

using platform::render::PanoramicSky;

void BM_PanoramicSky(benchmark::State& state) {
  // The blit's source (the screen-sized picture of the timed loop) is the sky's picture, as the camera hands
  // the sky its own.
  platform::render::Material material(PanoramicSky::kShaderName);
  // The view of a portrait camera with a 60 degree vertical field, turned 30 degrees right and 10 up.
  const float half = std::tan(30.0f * 3.14159265f / 180.0f);
  const float aspect = static_cast<float>(vessa::bench::kScreenWidth) / vessa::bench::kScreenHeight;
  const float yaw = 30.0f * 3.14159265f / 180.0f, pitch = 10.0f * 3.14159265f / 180.0f;
  const auto view = [&](float x, float y) {
    // Camera space (x right, y up, z ahead) turned by pitch about x, then yaw about y.
    const float cy = y * std::cos(pitch) + std::sin(pitch), cz = std::cos(pitch) - y * std::sin(pitch);
    return platform::engine::Vector4(x * std::cos(yaw) + cz * std::sin(yaw), cy,
                                     cz * std::cos(yaw) - x * std::sin(yaw), 0.0f);
  };
  auto& globals = platform::render::ShaderRegistry::Instance().globals();
  globals.SetVector(PanoramicSky::kRayBottomLeft, view(-half * aspect, -half));
  globals.SetVector(PanoramicSky::kRayBottomRight, view(half * aspect, -half));
  globals.SetVector(PanoramicSky::kRayTopLeft, view(-half * aspect, half));
  vessa::bench::TimeScreenBlit(state, &material);
}
BENCHMARK(BM_PanoramicSky)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO("the panoramic sky at 1080x2340 against a plain blit", "BM_PanoramicSky", "BM_BlitCopy",
                  20.0);
VESSA_BENCH_BUDGET("the panoramic sky at 1080x2340 within the 33 ms frame", "BM_PanoramicSky", 0.033, 0.5);

}  // namespace
