// The panorama picture of 8192 x 4096 pixels (a JPEG):
//  - its decode as the loader runs it on a worker job (a texture of its own: decode and upload copy) against
//    libjpeg-turbo decoding the same bytes into one RGB buffer; the counter "ratio" of the reference is
//    ours / libjpeg-turbo (thread CPU time; below 1 is faster);
//  - the longest main-thread frame while the viewer loads it by address from the content stand-in on
//    127.0.0.1 (download, decode, cache write, hand-over, sky swap) until it is on screen; the counter
//    "ratio" is that frame (wall time) against the 33 ms a frame may take (goal: at most 1); the counter
//    "longest_frame_cpu_ms" is the main thread's own CPU time in its longest frame, which tells a frame
//    that worked long from one that a busy machine kept waiting.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/io/Files.h"
#include "platform/io/ImageBuffer.h"
#include "platform/io/JpegCodec.h"
#include "platform/render/Texture2D.h"
#include "standins/cloud/content/ContentServer.h"
#include "ui/AppStatics.h"
#include "ui/UIButtons.h"
#include "world/PanoramaControl.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace {

constexpr int kWidth = 8192, kHeight = 4096;
constexpr double kFrameBudgetMs = 33.0;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A sky-like equirectangular picture: smooth gradients with a little noise, encoded once at quality 85.
const std::vector<std::uint8_t>& PanoramaJpeg() {
  static const std::vector<std::uint8_t> bytes = [] {
    platform::io::ImageBuffer image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = 3;
    image.pixels.resize(image.rowBytes() * kHeight);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = &image.pixels[image.rowBytes() * y + x * 3];
        const int base = 60 + 150 * y / kHeight;
        p[0] = static_cast<std::uint8_t>(std::clamp(base / 2 + x % 97 + noise(random), 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(base + noise(random), 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(255 - base / 3 + noise(random), 0, 255));
      }
    return *platform::io::JpegCodec::Encode(image, 85);
  }();
  return bytes;
}

double& DecodeOurs() {
  static double seconds = 0;
  return seconds;
}

void BM_PanoramaDecode_Ours(benchmark::State& state) {
  const auto& jpeg = PanoramaJpeg();
  const double start = ThreadSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    platform::render::Texture2D texture(2, 2);
    if (!texture.LoadImage(jpeg)) state.SkipWithError("the panorama picture does not decode");
    benchmark::DoNotOptimize(texture.pixels().data());
    ++runs;
  }
  DecodeOurs() = (ThreadSeconds() - start) / double(runs);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(jpeg.size()));
  state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_PanoramaDecode_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PanoramaDecode_TurboReference(benchmark::State& state) {
  const auto& jpeg = PanoramaJpeg();
  tjhandle handle = tjInitDecompress();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  const double start = ThreadSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), rgb.data(), kWidth, 0,
                      kHeight, TJPF_RGB, TJFLAG_BOTTOMUP) != 0)
      state.SkipWithError("libjpeg-turbo cannot decode the panorama picture");
    benchmark::DoNotOptimize(rgb.data());
    ++runs;
  }
  const double reference = (ThreadSeconds() - start) / double(runs);
  tjDestroy(handle);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(jpeg.size()));
  if (DecodeOurs() > 0) state.counters["ratio"] = DecodeOurs() / reference;
}
BENCHMARK(BM_PanoramaDecode_TurboReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One load of the picture by address, from a fresh engine and an empty cache, until it is on screen;
// answers the longest main-thread frame in milliseconds (wall time of the frame), or a negative number
// when the panorama never showed.
double LongestFrameWhileLoading(standins::cloud::content::ContentServer& server, const std::string& url,
                                int& frames, double& longestCpu) {
  AppStatics::ResetAll();
  platform::engine::Engine engine;
  const auto data =
      std::filesystem::temp_directory_path() / ("vessa-bench-pano-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  engine.resources().SetPersistentDataPath(data);
  auto config = std::make_shared<ResourceManager::GameConfig>();
  config->ResourcesUrl = {{"standin", server.contentUrl()}};
  ResourceManager::m_GameConfig = config;
  // What the app has made long before a panorama opens: the hub, the button bar, world control, the viewer.
  ResourceManager::Instance();
  UIButtons::Instance();
  WorldControl::Instance();
  PanoramaControl* viewer = PanoramaControl::Instance();
  engine.RunFrame();
  engine.RunFrame();
  viewer->showPanoramaNew(true, "bench", url);
  double longest = 0;
  frames = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!PanoramaControl::isActive && std::chrono::steady_clock::now() < deadline) {
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = ThreadSeconds();
    engine.RunFrame();
    longestCpu = std::max(longestCpu, (ThreadSeconds() - cpuBegin) * 1000.0);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    longest = std::max(longest, ms);
    ++frames;
    // The phone's frames come every 1/30 s; the worker and the HTTP thread run in between.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const bool shown = PanoramaControl::isActive;
  AppStatics::ResetAll();
  // The cache's index and pictures are written on the files' background writer: the folder goes once
  // they are in (a removal racing a write throws).
  platform::io::Files::FinishBackgroundWrites();
  std::filesystem::remove_all(data);
  return shown ? longest : -1.0;
}

void BM_PanoramaLoad_LongestMainThreadFrame(benchmark::State& state) {
  standins::cloud::content::ContentServer server;
  const auto& jpeg = PanoramaJpeg();
  server.Put("panorama/bench.jpg", std::string(jpeg.begin(), jpeg.end()));
  server.Start();
  const std::string url = server.Url("panorama/bench.jpg");
  double worst = 0;
  double worstCpu = 0;  // the main thread's own work in its longest frame (a loaded machine adds waiting)
  int frames = 0;
  for (auto _ : state) {
    const double longest = LongestFrameWhileLoading(server, url, frames, worstCpu);
    if (longest < 0) {
      state.SkipWithError("the panorama never showed");
      break;
    }
    worst = std::max(worst, longest);
  }
  server.Stop();
  state.counters["longest_frame_ms"] = worst;
  state.counters["longest_frame_cpu_ms"] = worstCpu;
  state.counters["frames_to_show"] = frames;
  state.counters["ratio"] = worst / kFrameBudgetMs;
}
BENCHMARK(BM_PanoramaLoad_LongestMainThreadFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
