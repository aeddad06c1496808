// The session manager keeping a new frame's HD camera picture (1440 x 1080 NV21, as the engine hands out its
// planes: a luma plane, interleaved V and U) in its frame cache, and the end-of-frame trim that frees the
// oldest of the six: what AcquireCameraHDImageBytes costs a frame in a recognition region beyond the
// engine's own calls. Against a memcpy of the picture's bytes into a buffer that exists.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/common/RatioGoal.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "session/TrevaneScenes.h"
#include "session/VireSessionManager.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"
#include "ui/AppStatics.h"

namespace {

constexpr int kWidth = 1440;
constexpr int kHeight = 1080;
constexpr std::size_t kPictureBytes = static_cast<std::size_t>(kWidth) * kHeight * 3 / 2;

// The picture as the engine holds it: NV21, the planes' addresses and strides as it hands them out.
struct EnginePicture {
  std::vector<std::uint8_t> nv21 = std::vector<std::uint8_t>(kPictureBytes);
  EnginePicture() {
    for (std::size_t i = 0; i < nv21.size(); ++i)
      nv21[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
  }
  VireSessionManager::Yuv420Planes Planes() const {
    const std::uint8_t* vu = nv21.data() + static_cast<std::size_t>(kWidth) * kHeight;
    return {kWidth, kHeight, nv21.data(), vu + 1, vu, kWidth, 2, kWidth};
  }
};

// The app's scenes loaded and run until the session manager exists.
class AppWithManager {
 public:
  AppWithManager() {
    VxStandin_Reset();
    AppStatics::ResetAll();
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText(R"({"host": {}})"),
        standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    host_->Start();
    TrevaneScenes::Register(engine_.scenes());
    engine_.scenes().LoadScene(TrevaneScenes::kStartSceneName);
    for (int i = 0; i < 5 && !VireSessionManager::Instance(); ++i) {
      host_->Sync();
      engine_.RunFrame();
    }
    if (!VireSessionManager::Instance()) throw std::runtime_error("no session manager");
  }
  ~AppWithManager() {
    host_->Stop();
    VxStandin_Reset();
  }

 private:
  platform::engine::Engine engine_;
  std::unique_ptr<standins::host::HostApp> host_;
};

void BM_KeepHDFrameAndTrim(benchmark::State& state) {
  try {
    AppWithManager app;
    const EnginePicture picture;
    VireSessionManager& manager = *VireSessionManager::Instance();
    std::int64_t timestamp = 0;
    for (auto _ : state) {
      timestamp += 33333333;  // a new frame
      benchmark::DoNotOptimize(manager.KeepFrame(true, timestamp, picture.Planes()));
      manager.ReleaseCameraImageBytesDic(VireSessionManager::kImageCacheSize);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_KeepHDFrameAndTrim)->Unit(benchmark::kMicrosecond);

// The same copy into a new buffer every frame, as the cache did before it reused the trimmed entry's
// storage: the zeroing and page faults of 2.3 MB on top of the copy.
void BM_CopyHDPictureIntoANewBuffer(benchmark::State& state) {
  const EnginePicture picture;
  for (auto _ : state) {
    auto bytes = VireSessionManager::CopyYuv420(picture.Planes());
    benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(BM_CopyHDPictureIntoANewBuffer)->Unit(benchmark::kMicrosecond);

void BM_MemcpyHDPicture(benchmark::State& state) {
  const EnginePicture picture;
  std::vector<std::uint8_t> copy(kPictureBytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), picture.nv21.data(), kPictureBytes);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(BM_MemcpyHDPicture)->Unit(benchmark::kMicrosecond);

VESSA_BENCH_RATIO("keeping a frame's HD picture in the frame cache (and the trim) against a memcpy of it",
                  "BM_KeepHDFrameAndTrim", "BM_MemcpyHDPicture", 1.5);

}  // namespace
