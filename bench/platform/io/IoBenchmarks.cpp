// Platform I/O speed against the libraries' own paths:
//  - NV21 1440x1080 to JPEG (JpegCodec::EncodeNv21) against libjpeg-turbo compressing the same frame through
//    its planar YUV interface (tjCompressFromYUV on an I420 copy made once, outside the timing);
//  - Base64 of a 2 MB JPEG against OpenSSL's EVP_EncodeBlock;
//  - a 4 MB POST over loopback to the cloud kit against the same POST by the curl command line;
//  - reading an answer of 1 MB, one object of 100,000 members (Json::Parse, which keeps the members' order)
//    against the library reading it into its unordered object (the library's ordered reader takes time in
//    the square of the members).
// The ratio of each pair is reported as the counter "ratio" of the second benchmark of the pair
// (ours / reference; below 1 is faster). Run the whole file (no filter) so both halves of a pair run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "bench/common/RatioGoal.h"
#include "platform/io/Base64.h"
#include "platform/io/HttpClient.h"
#include "platform/io/JpegCodec.h"
#include "platform/io/Json.h"
#include "standins/cloud/kit/CloudKit.h"

namespace {

using namespace platform::io;

// CPU time of this thread in seconds: the codec pairs are compared on it, so a busy machine does not skew
// their ratio (the POST pair, which spans processes and sockets, is compared on wall time).
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

constexpr int kWidth = 1440, kHeight = 1080, kQuality = 75;

// A camera-like frame: smooth gradients plus noise, so the encoder has real work.
struct Frame {
  std::vector<std::uint8_t> y, vu, i420;
  Frame() : y(kWidth * kHeight), vu(kWidth * kHeight / 2), i420(kWidth * kHeight * 3 / 2) {
    std::mt19937 random(7);
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x)
        y[row * kWidth + x] = static_cast<std::uint8_t>((x + row) / 10 + random() % 24);
    }
    for (std::size_t i = 0; i < vu.size(); ++i)
      vu[i] = static_cast<std::uint8_t>(100 + (i % 97) / 3 + random() % 8);
    std::uint8_t* u = i420.data() + kWidth * kHeight;
    std::uint8_t* v = u + kWidth * kHeight / 4;
    std::copy(y.begin(), y.end(), i420.begin());
    for (std::size_t i = 0; i < vu.size() / 2; ++i) {
      v[i] = vu[2 * i];
      u[i] = vu[2 * i + 1];
    }
  }
};

const Frame& TheFrame() {
  static const Frame frame;
  return frame;
}

double& Nv21Ours() {
  static double seconds = 0;
  return seconds;
}

void BM_Nv21ToJpeg_Ours(benchmark::State& state) {
  const Frame& frame = TheFrame();
  std::size_t bytes = 0;
  double start = ThreadSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    auto jpeg =
        JpegCodec::EncodeNv21(Nv21Frame{frame.y.data(), frame.vu.data(), kWidth, kHeight, 0, 0}, kQuality);
    bytes = jpeg->size();
    benchmark::DoNotOptimize(jpeg);
    ++runs;
  }
  Nv21Ours() = (ThreadSeconds() - start) / double(runs);
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Nv21ToJpeg_Ours)->Unit(benchmark::kMillisecond);

void BM_Nv21ToJpeg_TurboYuvReference(benchmark::State& state) {
  const Frame& frame = TheFrame();
  tjhandle handle = tjInitCompress();
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  double start = ThreadSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    tjCompressFromYUV(handle, frame.i420.data(), kWidth, 1, kHeight, TJSAMP_420, &buffer, &size, kQuality, 0);
    benchmark::DoNotOptimize(buffer);
    tjFree(buffer);
    buffer = nullptr;
    ++runs;
  }
  double reference = (ThreadSeconds() - start) / double(runs);
  tjDestroy(handle);
  if (Nv21Ours() > 0) state.counters["ratio"] = Nv21Ours() / reference;
}
BENCHMARK(BM_Nv21ToJpeg_TurboYuvReference)->Unit(benchmark::kMillisecond);

// A real JPEG of at least 2 MB: a noisy RGB picture (noise keeps it from compressing), grown until its
// encoding reaches the size. Made once, outside the timing.
const std::vector<std::uint8_t>& TwoMegabyteJpeg() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::mt19937 random(11);
    for (int side = 640;; side += 64) {
      ImageBuffer image{side, side, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 3)};
      for (auto& b : image.pixels)
        b = static_cast<std::uint8_t>(random());
      auto jpeg = JpegCodec::Encode(image, 95);
      if (jpeg && jpeg->size() >= (std::size_t{2} << 20)) return *jpeg;
    }
  }();
  return bytes;
}

double& Base64Ours() {
  static double seconds = 0;
  return seconds;
}

void BM_Base64_2MB_Ours(benchmark::State& state) {
  const auto& bytes = TwoMegabyteJpeg();
  double start = ThreadSeconds();
  std::int64_t runs = 0;
  state.counters["jpeg_bytes"] = static_cast<double>(bytes.size());
  for (auto _ : state) {
    std::string text = Base64::Encode(bytes);
    benchmark::DoNotOptimize(text);
    ++runs;
  }
  Base64Ours() = (ThreadSeconds() - start) / double(runs);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Base64_2MB_Ours)->Unit(benchmark::kMicrosecond);

// The same with the output buffer kept between calls, as the reference keeps its own.
double& Base64OursReused() {
  static double seconds = 0;
  return seconds;
}

void BM_Base64_2MB_OursReusedBuffer(benchmark::State& state) {
  const auto& bytes = TwoMegabyteJpeg();
  std::string text;
  double start = ThreadSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    Base64::EncodeTo(bytes, text);
    benchmark::DoNotOptimize(text.data());
    ++runs;
  }
  Base64OursReused() = (ThreadSeconds() - start) / double(runs);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Base64_2MB_OursReusedBuffer)->Unit(benchmark::kMicrosecond);

void BM_Base64_2MB_EvpEncodeBlockReference(benchmark::State& state) {
  const auto& bytes = TwoMegabyteJpeg();
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  double start = ThreadSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    EVP_EncodeBlock(out.data(), bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(out.data());
    ++runs;
  }
  double reference = (ThreadSeconds() - start) / double(runs);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  if (Base64Ours() > 0) state.counters["ratio"] = Base64Ours() / reference;
  if (Base64OursReused() > 0) state.counters["ratio_reused"] = Base64OursReused() / reference;
}
BENCHMARK(BM_Base64_2MB_EvpEncodeBlockReference)->Unit(benchmark::kMicrosecond);

standins::cloud::kit::CloudKit& Kit() {
  static standins::cloud::kit::CloudKit kit;
  static std::once_flag once;
  std::call_once(once, [] {
    kit.Start();
    kit.On("POST", "/upload", [](const standins::cloud::kit::KitRequest& r) {
      return standins::cloud::kit::KitResponse::Text(std::to_string(r.body.size()));
    });
  });
  return kit;
}

const std::string& FourMegabytes() {
  static const std::string body(4 << 20, 'p');
  return body;
}

double& PostOurs() {
  static double seconds = 0;
  return seconds;
}

void BM_Post4MB_Ours(benchmark::State& state) {
  auto& kit = Kit();
  std::mutex mutex;
  std::condition_variable posted;
  std::vector<std::function<void()>> jobs;
  HttpClient client([&](std::function<void()> job) {
    std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
    posted.notify_all();
  });
  auto start = std::chrono::steady_clock::now();
  std::int64_t runs = 0;
  for (auto _ : state) {
    HttpRequest request = HttpRequest::Post(kit.Url("/upload"), FourMegabytes());
    request.headers.Set("Content-Type", "application/octet-stream");
    HttpOperation op = client.Send(std::move(request));
    std::unique_lock lock(mutex);
    posted.wait(lock, [&] { return !jobs.empty(); });
    for (auto& job : jobs)
      job();
    jobs.clear();
    if (!op.result().succeeded()) state.SkipWithError("POST failed");
    ++runs;
  }
  PostOurs() = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(runs);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FourMegabytes().size()));
}
BENCHMARK(BM_Post4MB_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Post4MB_CurlCommandLineReference(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/curl")) {
    state.SkipWithError("/usr/bin/curl is not installed: no command-line reference for the 4 MB POST");
    for (auto _ : state) {
    }
    return;
  }
  auto& kit = Kit();
  auto file = std::filesystem::temp_directory_path() / ("vessa-bench-post-" + std::to_string(::getpid()));
  std::ofstream(file, std::ios::binary) << FourMegabytes();
  const std::string command =
      "/usr/bin/curl -s -o /dev/null -H 'Content-Type: application/octet-stream' "
      "-H 'Expect:' --data-binary @" +
      file.string() + " " + kit.Url("/upload");
  auto start = std::chrono::steady_clock::now();
  std::int64_t runs = 0;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl command failed");
    ++runs;
  }
  double reference =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(runs);
  std::filesystem::remove(file);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FourMegabytes().size()));
  if (PostOurs() > 0) state.counters["ratio"] = PostOurs() / reference;
}
BENCHMARK(BM_Post4MB_CurlCommandLineReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// An answer of about 1 MB: one object of 100,000 members.
const std::string& WideObject() {
  static const std::string text = [] {
    std::string t = "{";
    for (int i = 0; i < 100000; ++i)
      t += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return t + "}";
  }();
  return text;
}

void BM_ParseWideObject_Ours(benchmark::State& state) {
  const std::string& text = WideObject();
  for (auto _ : state) {
    ordered_json value = Json::Parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseWideObject_Ours)->Unit(benchmark::kMillisecond);

void BM_ParseWideObject_UnorderedLibraryReference(benchmark::State& state) {
  const std::string& text = WideObject();
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseWideObject_UnorderedLibraryReference)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO("reading a 1 MB object of 100,000 members in order, against the library's unordered reader",
                  "BM_ParseWideObject_Ours", "BM_ParseWideObject_UnorderedLibraryReference", 3.0);

}  // namespace
