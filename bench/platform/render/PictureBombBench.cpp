// A texture loading a valid picture of one colour whose 16384 x 16384 pixels fit in 150 kB, the
// picture a peer sends to take the app's memory: refused from its header, it costs about what loading a
// 4 x 4 picture costs (BM_LoadSmallPicture). Both report how far the process's peak resident memory rose
// while they ran (peakRiseMB): a decoder that sized the pixels from the claim before refusing, or that
// decoded it, shows hundreds of megabytes there.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/common/RatioGoal.h"
#include "platform/render/Texture2D.h"
#include "tests/platform/io/PngOfOneColour.h"

namespace {

using platform::render::Texture2D;
using platform::render::TextureFormat;

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); 0 when it cannot be read.
double StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  return 0;
}

// Times loading `picture` into a texture and reports the rise of the peak resident memory over the run.
void TimeLoad(benchmark::State& state, const std::vector<std::uint8_t>& picture) {
  // Writing 5 resets the peak to the current size (Linux), so the peak read after the run is this run's.
  std::ofstream("/proc/self/clear_refs") << "5";
  const double before = StatusKb("VmRSS");
  for (auto _ : state) {
    Texture2D texture(2, 2);
    benchmark::DoNotOptimize(texture.LoadImage(picture));
  }
  state.counters["peakRiseMB"] = (StatusKb("VmHWM") - before) / 1024.0;
}

void BM_LoadPictureBomb(benchmark::State& state) {
  TimeLoad(state, tests::PngOfOneColour(16384, 16384));
}
BENCHMARK(BM_LoadPictureBomb);

void BM_LoadSmallPicture(benchmark::State& state) {
  Texture2D small(4, 4, TextureFormat::RGBA32);
  TimeLoad(state, small.EncodeToPNG());
}
BENCHMARK(BM_LoadSmallPicture);

VESSA_BENCH_RATIO("a 16384 x 16384 picture of one colour, refused from its header, against a 4 x 4 picture",
                  "BM_LoadPictureBomb", "BM_LoadSmallPicture", 3.0);

}  // namespace
