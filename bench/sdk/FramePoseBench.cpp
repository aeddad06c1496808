// Cost of one ARFrame::GetPose on a running session of the stand-in (gate, camera acquire and release, pose
// object and the conversion of the engine's record), the engine calls GetPose makes (the stand-in's handle
// ledger) alone, and the record's conversion against its closed form (position z negated, rotation
// (-x, -y, z, w)). The pose read's goal is measured in bench_sdk_calls, against an engine whose calls return
// at once: two benchmarks of about the same time cannot be subtracted from each other.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/common/BenchSession.h"
#include "bench/common/RatioGoal.h"
#include "platform/native/TrevaneBindings.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"
#include "sdk/ARSessionManager.h"
#include "sdk/NDKPoseData.h"
#include "sdk/NDKSession.h"
#include "standins/trevane/VxStandin.h"

namespace {

using OrvaneARSDK::ARFrame;
using OrvaneARSDK::ARSession;
using OrvaneARSDK::Pose;

// A running session of a freshly reset stand-in, with one frame.
struct RunningSession {
  struct Reset {
    Reset() { VxStandin_Reset(); }
  } reset;
  BenchSession session;
};

// The engine's record of the last frame's camera.
platform::native::NDKPoseData LastRecord() {
  VxStandinFrameTruth truth{};
  VxStandin_GetLastFrameTruth(&truth);
  return {float(truth.slamRotation[0]), float(truth.slamRotation[1]), float(truth.slamRotation[2]),
          float(truth.slamRotation[3]), float(truth.slamPosition[0]), float(truth.slamPosition[1]),
          float(truth.slamPosition[2])};
}

// The record of one frame of a session that is closed again, so that the conversions are timed alone; false
// (the benchmark skipped with the reason) when the session cannot run.
bool RecordOfOneFrame(benchmark::State& state, platform::native::NDKPoseData& raw) {
  try {
    RunningSession session;
    raw = LastRecord();
    return true;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return false;
  }
}

void BM_ARFrameGetPose(benchmark::State& state) {
  try {
    RunningSession session;
    for (auto _ : state)
      benchmark::DoNotOptimize(ARFrame::GetPose());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ARFrameGetPose);

// The engine calls of one GetPose, straight through the bindings.
void BM_GetPoseEngineCallsOnly(benchmark::State& state) {
  try {
    RunningSession session;
    auto ndk = OrvaneARInternal::ARSessionManager::Instance().NdkSession();
    const auto& api = platform::native::TrevaneBindings::Get();
    VxArSession* handle = ndk->SessionHandle();
    VxArFrame* frame = ndk->FrameHandle();
    static constexpr platform::native::NDKPoseData kIdentity{0, 0, 0, 1, 0, 0, 0};
    for (auto _ : state) {
      VxArCamera* camera = nullptr;
      api.VxArFrame_acquireCamera(handle, frame, &camera);
      VxArPose* pose = nullptr;
      api.VxArPose_create(handle, &kIdentity, &pose);
      api.VxArCamera_getPose(handle, camera, pose);
      platform::native::NDKPoseData raw = kIdentity;
      api.VxArPose_getPoseRaw(handle, pose, &raw);
      benchmark::DoNotOptimize(raw);
      api.VxArPose_destroy(pose);
      api.VxArCamera_release(camera);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_GetPoseEngineCallsOnly);

void BM_MatrixConversionOnly(benchmark::State& state) {
  platform::native::NDKPoseData raw{};
  if (!RecordOfOneFrame(state, raw)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw);
    benchmark::DoNotOptimize(OrvaneARInternal::NDKPoseData(raw).ToVessaPose());
  }
}
BENCHMARK(BM_MatrixConversionOnly);

void BM_ClosedFormConversion(benchmark::State& state) {
  platform::native::NDKPoseData raw{};
  if (!RecordOfOneFrame(state, raw)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw);
    const float n = std::sqrt(raw.Qx * raw.Qx + raw.Qy * raw.Qy + raw.Qz * raw.Qz + raw.Qw * raw.Qw);
    const float s = (raw.Qw < 0 ? -1.0f : 1.0f) / n;
    Pose pose;
    pose.position = platform::engine::Vector3(raw.Tx, raw.Ty, -raw.Tz);
    pose.rotation = platform::engine::Quaternion(-raw.Qx * s, -raw.Qy * s, raw.Qz * s, raw.Qw * s);
    benchmark::DoNotOptimize(pose);
  }
}
BENCHMARK(BM_ClosedFormConversion);

VESSA_BENCH_RATIO("record conversion against the closed form", "BM_MatrixConversionOnly",
                  "BM_ClosedFormConversion", 2.0);

}  // namespace
