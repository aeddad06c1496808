// The frame the pass benchmarks of this folder draw, and their timed loop: a 1080 x 2340 RGBA picture blitted
// into a created target of the same size, plainly (the peer of every pass) or through a material.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

namespace vessa::bench {

constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 2340;

// Times one blit of the screen-sized picture per iteration; `material` null for the plain blit.
inline void TimeScreenBlit(benchmark::State& state, platform::render::Material* material) {
  using platform::render::RenderTexture;
  auto source = std::make_shared<RenderTexture>(kScreenWidth, kScreenHeight);
  source->pixels().Fill({0.2f, 0.4f, 0.6f, 1.0f});
  auto dest = std::make_shared<RenderTexture>(kScreenWidth, kScreenHeight);
  dest->Create();
  for (auto _ : state) {
    if (material != nullptr)
      platform::render::Graphics::Blit(source.get(), dest.get(), *material);
    else
      platform::render::Graphics::Blit(source.get(), dest.get());
    benchmark::DoNotOptimize(dest->pixels().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kScreenWidth * kScreenHeight * 4);
}

}  // namespace vessa::bench
