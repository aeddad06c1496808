// The debug NV21-to-RGB conversion of the YUV converter on a 640 x 480 camera frame, against the phone
// platform's NV21-to-RGBA conversion (libyuv, as Android's camera stack uses it) of the same frame. Ours is
// a per-pixel double-precision loop that writes planar RGB, a debugging tool run once per file; the ratio
// shows how far from the optimised conversion it stays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <libyuv/convert_argb.h>

#include "bench/common/RatioGoal.h"
#include "session/YUV2RGBConvertor.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A frame with every luma and chroma value in use: gradients across the picture.
std::vector<std::uint8_t> Nv21Frame() {
  std::vector<std::uint8_t> frame(kWidth * kHeight * 3 / 2);
  for (int i = 0; i < kHeight; ++i)
    for (int j = 0; j < kWidth; ++j)
      frame[i * kWidth + j] = static_cast<std::uint8_t>((i + j) & 0xFF);
  for (std::size_t k = kWidth * kHeight; k < frame.size(); ++k)
    frame[k] = static_cast<std::uint8_t>((k * 7) & 0xFF);
  return frame;
}

void BM_ConvertYUV2RGB(benchmark::State& state) {
  const std::vector<std::uint8_t> yuv = Nv21Frame();
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
  for (auto _ : state) {
    YUV2RGBConvertor::ConvertYUV2RGB(yuv, rgb, kWidth, kHeight);
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ConvertYUV2RGB);

// libyuv names formats by their little-endian word: "ABGR" is R, G, B, A in memory, that is RGBA bytes.
void BM_PlatformNV21ToRGBA(benchmark::State& state) {
  const std::vector<std::uint8_t> yuv = Nv21Frame();
  std::vector<std::uint8_t> rgba(kWidth * kHeight * 4);
  for (auto _ : state) {
    libyuv::NV21ToABGR(yuv.data(), kWidth, yuv.data() + kWidth * kHeight, kWidth, rgba.data(), kWidth * 4,
                       kWidth, kHeight);
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlatformNV21ToRGBA);

// A debugging tool, not on any frame path: it may stay well behind the vectorised conversion.
VESSA_BENCH_RATIO("NV21 640x480 to RGB: the YUV converter / the platform's NV21-to-RGBA", "BM_ConvertYUV2RGB",
                  "BM_PlatformNV21ToRGBA", 30.0);

}  // namespace
