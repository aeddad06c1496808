// The frame-capture file of a ten-minute visit at 30 fps (18,000 frames, an answer every 15 s): the
// overlay's own writer against an ordered-JSON document of the same content dumped with ensure-ascii (the
// obvious way to write it, built from the same request records). The counter "ratio" of the writer is its
// time over that peer's, measured in the same run. Then the memory of a stored frame: the heap bytes one
// frame costs in the capture list, as a ratio over the same frame kept as an ordered-JSON object, and over
// the frame's share of the written file.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/PreferenceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "session/QuorData.h"
#include "session/VireSessionManager.h"
#include "session/VireliaUtil.h"
#include "ui/AppStatics.h"
#include "ui/UIDebug.h"
#include "world/ResourceManager.h"

namespace {

// Heap bytes in use (glibc's count of the main arena, where this thread allocates).
std::int64_t LiveBytes() {
  return static_cast<std::int64_t>(mallinfo2().uordblks);
}

}  // namespace

namespace {

using Json = nlohmann::ordered_json;

constexpr int kFrames = 18000;         // 10 minutes at 30 fps
constexpr int kFramesPerAnswer = 450;  // one localisation answer every 15 s

// The overlay with a visit's capture: poses moving along, fixes changing once a second.
struct Capture {
  platform::engine::Engine engine;
  platform::engine::Handle<platform::engine::SceneObject> object;
  UIDebug* overlay = nullptr;

  explicit Capture(int frames) {
    AppStatics::ResetAll();
    PreferenceManager::m_SaveFrameData = true;
    object = platform::engine::SceneObject::Create("UIDebug");
    overlay = &object->AddComponent<UIDebug>();
    for (int i = 0; i < frames; ++i)
      Add(*overlay, i);
  }
  ~Capture() { AppStatics::ResetAll(); }

  static std::int64_t Stamp(int i) {
    return 1'700'000'000'000'000'000 + static_cast<std::int64_t>(i) * 33'333'333;
  }

  static void Add(UIDebug& overlay, int i) {
    const float t = static_cast<float>(i) / 30.0f;
    OrvaneARSDK::Pose slam;
    slam.position = {0.8f * t, 1.45f + 0.01f * static_cast<float>(i % 7), -0.3f * t};
    slam.rotation = {0.01f * static_cast<float>(i % 11), 0.7071068f, 0.0f, 0.7071068f};
    Virelia::VxApi::VxLbsEvent lbs;
    lbs.mEnv = 1;
    lbs.mEnvConfidence = 85;
    Virelia::VxApi::VxGPSLocation gps;
    gps.mLongitude = 116.3912345 + 1e-6 * (i / 30);
    gps.mLatitude = 39.9012345 + 1e-6 * (i / 30);
    gps.mAltitude = 43.5;
    gps.mAccuracy = 4.5f;
    gps.mUTCTime = 1'700'000'000'000 + (i / 30) * 1000;
    gps.mTimestamp = Stamp(i - i % 30);
    Virelia::Trevane::SlamCameraIntrinsics intrinsics({1125.0f, 1125.5f}, {540.0f, 720.0f}, {1080, 1440},
                                                      {0.01f, -0.02f, 0.0f, 0.0f, 0.0f});
    Virelia::VxApi::VxOrientation orientation{123.25 + 0.01 * i, -3.5, 1.25};
    Virelia::VxApi::VxSensorEvent rv;
    rv.mX = 0.1f;
    rv.mY = 0.2f;
    rv.mZ = 0.3f;
    rv.mX2 = 0.9f;
    rv.mY2 = 2.0f;
    overlay.AddFrameData(
        Stamp(i),
        Virelia::Trevane::ImageTime(std::to_string(1'700'000'000'000 + i * 33), std::to_string(Stamp(i))),
        slam, lbs, gps, intrinsics, 0, orientation, rv, slam);
    if (i % kFramesPerAnswer == 0)
      overlay.AddSaveQuorData(Stamp(i), Stamp(i + 20), 1,
                              "{\"code\":0,\"status\":\"succeeded\",\"pose\":[351200.5,3456780.25,5.5]}",
                              i == 0);
  }
};

// One frame object as an ordered-JSON document holds it: the same keys, from the same request record.
Json FrameObject(const UIDebug& overlay, const UIDebug::FrameData& frame, int lbsVersion) {
  Virelia::QuorModule::QuorData r;
  Virelia::Utility::VireliaUtil::SetQuorData(r, frame.cameraIntrinsics, frame.slamPose, frame.gps, frame.lbs,
                                             frame.orientation, frame.rotationVector, lbsVersion,
                                             frame.slamPose2);
  const auto v = [](const Virelia::QuorModule::QuorData::Text& t) { return t.value_or(""); };
  Json o;
  o["timeStamp"] = frame.timeStamp;
  o["imageUTCTime"] = frame.imageUTCTime;
  o["displayRotation"] = frame.displayRotation;
  o["cameraIntrinsics"] = {{"camera_fx", v(r.camera_fx)},
                           {"camera_fy", v(r.camera_fy)},
                           {"camera_cx", v(r.camera_cx)},
                           {"camera_cy", v(r.camera_cy)}};
  o["slamPose"] = {{"slam_x", v(r.slam_x)},   {"slam_y", v(r.slam_y)},   {"slam_z", v(r.slam_z)},
                   {"slam_qx", v(r.slam_qx)}, {"slam_qy", v(r.slam_qy)}, {"slam_qz", v(r.slam_qz)},
                   {"slam_qw", v(r.slam_qw)}};
  o["gps"] = {{"gps_longitude", v(r.gps_longitude)}, {"gps_latitude", v(r.gps_latitude)},
              {"gps_altitude", v(r.gps_altitude)},   {"gps_accuracy", v(r.gps_accuracy)},
              {"gps_utcTime", v(r.gps_utcTime)},     {"gps_timeStamp", v(r.gps_timeStamp)}};
  o["lbs"] = {{"lbs_env", v(r.lbs_env)},
              {"lbs_envConfidence", v(r.lbs_envConfidence)},
              {"lbs_floor", v(r.lbs_floor)},
              {"lbs_floorConfidence", v(r.lbs_floorConfidence)}};
  o["imu"] = {{"imu_azimuth", v(r.imu_azimuth)}, {"imu_pitch", v(r.imu_pitch)},
              {"imu_roll", v(r.imu_roll)},       {"imu_qx", v(r.imu_qx)},
              {"imu_qy", v(r.imu_qy)},           {"imu_qz", v(r.imu_qz)},
              {"imu_qw", v(r.imu_qw)},           {"imu_accuracy", v(r.imu_accuracy)}};
  if (const auto a = overlay.m_SaveQuorDataDic.find(frame.timeStamp); a != overlay.m_SaveQuorDataDic.end())
    o["quorReceiveData"] = {{"isFirst", a->second.isFirst},
                            {"status", a->second.status},
                            {"result", a->second.result},
                            {"downLoadTime", a->second.downLoadTime}};
  return o;
}

std::string OrderedJsonText(const UIDebug& overlay, int lbsVersion) {
  Json document;
  document["worldinfo"] = ResourceManager::m_DefaultWorldInfoIndex;
  const auto& start = PreferenceManager::m_StartSaveFrameTime;
  using platform::engine::WallClock;
  document["currentMillis"] = std::to_string(
      start ? (start->ticks - WallClock::kUnixEpochTicks) / WallClock::kTicksPerMillisecond : 0);
  document["userID"] = VireSessionManager::m_UserID;
  Json data = Json::array();
  for (const auto& frame : overlay.m_SaveFrameDataList)
    data.push_back(FrameObject(overlay, frame, lbsVersion));
  document["data"] = std::move(data);
  return document.dump(-1, ' ', true);
}

double g_peerSeconds = 0.0;  // per iteration, from the peer benchmark of this run

void BM_FrameFile_OrderedJsonDump(benchmark::State& state) {
  Capture capture(kFrames);
  std::size_t bytes = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const std::string text = OrderedJsonText(*capture.overlay, 1);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (state.iterations() > 0) g_peerSeconds = seconds / static_cast<double>(state.iterations());
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FrameFile_OrderedJsonDump)->Unit(benchmark::kMillisecond);

void BM_FrameFile_Writer(benchmark::State& state) {
  Capture capture(kFrames);
  // The capture holds printable ASCII only, where both ways must give the same bytes.
  if (capture.overlay->FrameDataText(1) != OrderedJsonText(*capture.overlay, 1)) {
    state.SkipWithError("the writer and the ordered-JSON dump disagree on the document");
    return;
  }
  std::size_t bytes = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const std::string text = capture.overlay->FrameDataText(1);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  state.counters["file_bytes"] = static_cast<double>(bytes);
  if (g_peerSeconds > 0.0 && state.iterations() > 0)
    state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / g_peerSeconds;
}
BENCHMARK(BM_FrameFile_Writer)->Unit(benchmark::kMillisecond);

// Heap bytes per stored frame (the list's own storage included), against the same frames kept as
// ordered-JSON objects and against the frame's bytes in the written file.
void BM_MemoryPerStoredFrame(benchmark::State& state) {
  double perFrame = 0.0;
  double perJsonFrame = 0.0;
  double perFileFrame = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::engine::Engine engine;
    AppStatics::ResetAll();
    PreferenceManager::m_SaveFrameData = true;
    auto object = platform::engine::SceneObject::Create("UIDebug");
    UIDebug& overlay = object->AddComponent<UIDebug>();
    state.ResumeTiming();
    const std::int64_t before = LiveBytes();
    for (int i = 0; i < kFrames; ++i)
      Capture::Add(overlay, i);
    const std::int64_t stored = LiveBytes() - before;
    state.PauseTiming();
    std::int64_t json = 0;
    {
      const std::int64_t start = LiveBytes();
      Json frames = Json::array();
      for (const auto& frame : overlay.m_SaveFrameDataList)
        frames.push_back(FrameObject(overlay, frame, 1));
      json = LiveBytes() - start;
      benchmark::DoNotOptimize(frames);
    }
    const std::size_t fileBytes = overlay.FrameDataText(1).size();
    perFrame = static_cast<double>(stored) / kFrames;
    perJsonFrame = static_cast<double>(json) / kFrames;
    perFileFrame = static_cast<double>(fileBytes) / kFrames;
    AppStatics::ResetAll();
    state.ResumeTiming();
  }
  state.counters["bytes_per_frame"] = perFrame;
  state.counters["ordered_json_bytes_per_frame"] = perJsonFrame;
  state.counters["file_bytes_per_frame"] = perFileFrame;
  if (perJsonFrame > 0) state.counters["ratio_vs_ordered_json"] = perFrame / perJsonFrame;
  if (perFileFrame > 0) state.counters["ratio_vs_file"] = perFrame / perFileFrame;
}
BENCHMARK(BM_MemoryPerStoredFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
