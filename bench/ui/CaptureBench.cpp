// The capture of a photo or a recorded frame at 1080 x 2340: the watermark pass (the picture copied with the
// watermark drawn over its lower left) against a plain blit of the same frame, and the photo's JPEG encode
// (the watermarked texture read back as RGB and encoded at the encoder's default quality) against
// libjpeg-turbo compressing the same RGBA pixels at that quality. The counter "ratio" of each capture
// benchmark is its time over its peer's, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include <turbojpeg.h>

#include "platform/engine/Engine.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "ui/WaterMark.h"

namespace {

using platform::render::RenderTexture;

constexpr int kWidth = 1080;
constexpr int kHeight = 2340;
constexpr int kDefaultQuality = 75;  // the encoder's default, as the photo uses it

// A frame with some structure (gradients), so the encoders see a picture rather than a flat plane.
std::shared_ptr<RenderTexture> Frame() {
  auto frame = std::make_shared<RenderTexture>(kWidth, kHeight);
  auto& pixels = frame->pixels();
  std::uint8_t* p = pixels.data();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x, p += 4) {
      p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
      p[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
      p[2] = static_cast<std::uint8_t>((x + y) & 0xff);
      p[3] = 255;
    }
  return frame;
}

double Seconds(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double g_blitSeconds = 0.0;  // per iteration, from the peer benchmarks of this run
double g_turboSeconds = 0.0;

void BM_PlainBlit(benchmark::State& state) {
  const auto source = Frame();
  auto dest = std::make_shared<RenderTexture>(kWidth, kHeight);
  dest->Create();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    platform::render::Graphics::Blit(source.get(), dest.get());
    benchmark::DoNotOptimize(dest->pixels().data());
  }
  if (state.iterations() > 0) g_blitSeconds = Seconds(begin) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainBlit)->Unit(benchmark::kMillisecond);

void BM_WaterMarkPass(benchmark::State& state) {
  platform::engine::Engine engine;
  WaterMark mark;
  mark.waterMarkMaterial =
      std::make_shared<platform::render::Material>(platform::render::CpuShaders::kWaterMark);
  mark.Start();  // loads the built-in watermark picture onto the material
  if (!mark.waterMarkMaterial->GetTexture("_WaterMarkTex")) throw std::runtime_error("no watermark picture");
  const auto source = Frame();
  auto dest = std::make_shared<RenderTexture>(kWidth, kHeight);
  dest->Create();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    mark.CreateWaterMark(source, dest, kWidth, kHeight);
    benchmark::DoNotOptimize(dest->pixels().data());
  }
  const double seconds = Seconds(begin);
  if (g_blitSeconds > 0.0 && state.iterations() > 0)
    state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / g_blitSeconds;
}
BENCHMARK(BM_WaterMarkPass)->Unit(benchmark::kMillisecond);

void BM_LibjpegTurboRgba(benchmark::State& state) {
  const auto frame = Frame();
  const auto& pixels = frame->pixels();
  tjhandle handle = tjInitCompress();
  if (!handle) throw std::runtime_error("tjInitCompress failed");
  unsigned long size = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    unsigned char* jpeg = nullptr;
    if (tjCompress2(handle, pixels.data(), kWidth, kWidth * 4, kHeight, TJPF_RGBA, &jpeg, &size, TJSAMP_420,
                    kDefaultQuality, TJFLAG_BOTTOMUP) != 0)
      throw std::runtime_error(tjGetErrorStr2(handle));
    benchmark::DoNotOptimize(jpeg);
    tjFree(jpeg);
  }
  if (state.iterations() > 0) g_turboSeconds = Seconds(begin) / static_cast<double>(state.iterations());
  state.counters["jpeg_bytes"] = static_cast<double>(size);
  tjDestroy(handle);
}
BENCHMARK(BM_LibjpegTurboRgba)->Unit(benchmark::kMillisecond);

// As the photo saves: the render texture made the active target, read back into an RGB texture, encoded.
void BM_PhotoJpegEncode(benchmark::State& state) {
  const auto frame = Frame();
  std::size_t size = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto picture = std::make_shared<platform::render::Texture2D>(
        kWidth, kHeight, platform::render::TextureFormat::RGB24, false);
    const auto previous = RenderTexture::active();
    RenderTexture::SetActive(frame);
    picture->ReadPixels({0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)}, 0, 0);
    RenderTexture::SetActive(previous);
    picture->Apply();
    const std::vector<std::uint8_t> jpeg = picture->EncodeToJPG();
    size = jpeg.size();
    benchmark::DoNotOptimize(jpeg.data());
  }
  const double seconds = Seconds(begin);
  state.counters["jpeg_bytes"] = static_cast<double>(size);
  if (g_turboSeconds > 0.0 && state.iterations() > 0)
    state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / g_turboSeconds;
}
BENCHMARK(BM_PhotoJpegEncode)->Unit(benchmark::kMillisecond);

}  // namespace
