// The SDK's pose read (ARFrame::GetPose: the session gate, the camera acquired and released, a pose
// created, read and destroyed, the record converted) on a running session of an engine whose calls return
// at once, against its floor: the same six engine calls made bare, through function pointers into the same
// shared library. What the ratio shows is the SDK's own cost over the calls it cannot avoid.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench/common/BenchSession.h"
#include "bench/common/RatioGoal.h"
#include "platform/native/NativeLibrary.h"
#include "platform/native/abi/TrevanePrototypes.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"

namespace {

using OrvaneARSDK::ARFrame;
using OrvaneARSDK::ARSession;

// The null engine is this process's tracking engine: set before anything opens the library.
const bool kNullEngine = [] {
  platform::native::NativeLibrary::SetFolder(VESSA_NULL_ENGINE_DIR);
  return true;
}();

void BM_ARFrameGetPoseOnTheNullEngine(benchmark::State& state) {
  try {
    BenchSession session;
    if (ARFrame::GetPose().position == platform::engine::Vector3()) {
      state.SkipWithError("the pose read did not reach the engine");
      return;
    }
    for (auto _ : state)
      benchmark::DoNotOptimize(ARFrame::GetPose());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ARFrameGetPoseOnTheNullEngine);

template <class F>
F* Resolve(const char* name) {
  void* address = platform::native::NativeLibrary::Get(platform::native::kTrevaneEngineLibrary).Symbol(name);
  if (!address) throw std::runtime_error(std::string(name) + " is not in the null engine");
  return reinterpret_cast<F*>(address);
}

// The read pattern's six engine calls, bare: acquire the camera, create a pose, read the camera's pose into
// it, read the pose's record, destroy the pose, release the camera.
void BM_SixBareEngineCalls(benchmark::State& state) {
  try {
    auto* acquire = Resolve<decltype(VxArFrame_acquireCamera)>("VxArFrame_acquireCamera");
    auto* create = Resolve<decltype(VxArPose_create)>("VxArPose_create");
    auto* cameraPose = Resolve<decltype(VxArCamera_getPose)>("VxArCamera_getPose");
    auto* raw = Resolve<decltype(VxArPose_getPoseRaw)>("VxArPose_getPoseRaw");
    auto* destroy = Resolve<decltype(VxArPose_destroy)>("VxArPose_destroy");
    auto* release = Resolve<decltype(VxArCamera_release)>("VxArCamera_release");
    VxArSession* session = nullptr;
    VxArFrame* frame = nullptr;
    static constexpr platform::native::NDKPoseData kIdentity{0, 0, 0, 1, 0, 0, 0};
    for (auto _ : state) {
      VxArCamera* camera = nullptr;
      acquire(session, frame, &camera);
      VxArPose* pose = nullptr;
      create(session, &kIdentity, &pose);
      cameraPose(session, camera, pose);
      platform::native::NDKPoseData record = kIdentity;
      raw(session, pose, &record);
      benchmark::DoNotOptimize(record);
      destroy(pose);
      release(camera);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_SixBareEngineCalls);

VESSA_BENCH_RATIO("pose read on an engine that answers at once, against its six engine calls made bare",
                  "BM_ARFrameGetPoseOnTheNullEngine", "BM_SixBareEngineCalls", 2.0);

}  // namespace
