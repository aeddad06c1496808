// Cost of one ARFrame::GetPose on a running session (gate, camera acquire and release, pose object, the
// matrix conversion S * TRS * S^-1 with the rotation rebuilt from its columns), against the matrix conversion
// alone and the closed form of the same conversion (position z negated, rotation (-x, -y, z, w)) on the same
// engine record.
#include <benchmark/benchmark.h>

#include <cmath>

#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "sdk/NDKPoseData.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"

namespace {

using OrvaneARSDK::ARFrame;
using OrvaneARSDK::ARSession;
using OrvaneARSDK::Pose;

// A running session with one frame, for as long as it lives.
class RunningSession {
 public:
  RunningSession()
      : host_(standins::host::HostScenario::FromText(
            R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]}}})")) {
    VxStandin_Reset();
    host_.Start();
    ARSession::CreateSession();
    ARSession::Config(config_);
    ARSession::Resume();
    ARSession::Update();
  }
  ~RunningSession() {
    ARSession::Stop();
    host_.Stop();
  }

 private:
  standins::host::HostApp host_;
  OrvaneARSDK::ARWorldTrackingConfig config_;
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

}  // namespace
