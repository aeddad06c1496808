// Test fixture for the tracking-engine stand-in: resets it, loads a scenario, and drives a session
// through the SDK's own sequence of C calls (create, configure, resume, render event, wait, fetch),
// all through the loader's bindings.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/native/TrevaneBindings.h"
#include "standins/trevane/VxStandin.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standin::trevane::test {

using platform::native::NDKPoseData;
using platform::native::TrevaneBindings;

class TrevaneFixture : public ::testing::Test {
 public:
  static Rigid ToRigid(const NDKPoseData& p) { return {{p.Qx, p.Qy, p.Qz, p.Qw}, {p.Tx, p.Ty, p.Tz}}; }

  // The coupling record the SDK builds for one frame: the cloud pose is the frame's ground truth (UTM, x y z
  // w quaternion) and the SLAM pose is the engine pose made left-handed (w first, x and y of the rotation
  // and z of the position negated). The upload timestamp is left at 0 for the caller to set.
  static platform::native::SlamVpsCouplingRecord CouplingRecord(const VxStandinFrameTruth& truth,
                                                                const NDKPoseData& slam, int32_t type) {
    platform::native::SlamVpsCouplingRecord r{};
    r.quorQw = truth.utmRotation[3];
    r.quorQx = truth.utmRotation[0];
    r.quorQy = truth.utmRotation[1];
    r.quorQz = truth.utmRotation[2];
    r.quorX = truth.utmPosition[0];
    r.quorY = truth.utmPosition[1];
    r.quorZ = truth.utmPosition[2];
    r.slamQw = slam.Qw;
    r.slamQx = -slam.Qx;
    r.slamQy = -slam.Qy;
    r.slamQz = slam.Qz;
    r.slamX = slam.Tx;
    r.slamY = slam.Ty;
    r.slamZ = -slam.Tz;
    r.couplingType = type;
    r.sourceType = 1;
    return r;
  }

 protected:
  void SetUp() override { VxStandin_Reset(); }
  void TearDown() override {
    if (frame_ != nullptr) api().VxArFrame_destroy(frame_);
    if (session_ != nullptr) api().VxArSession_destroy(session_);
    if (config_ != nullptr) api().VxArConfig_destroy(config_);
    EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "every handle a test takes must be given back";
    ExpectNoCallerFaults();
    VxStandin_Reset();
  }

  static const TrevaneBindings& api() { return TrevaneBindings::Get(); }

  // Database bytes spoilt for the format checks: one byte changed, or one byte too many at the end.
  static std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
  }
  static std::vector<uint8_t> WithTail(std::vector<uint8_t> bytes) {
    bytes.push_back(0);
    return bytes;
  }

  // The calls the engine refused for breaking the handle rules since the last reset.
  static VxStandinCallerFaults CallerFaults() {
    VxStandinCallerFaults faults{};
    EXPECT_EQ(VxStandin_GetCallerFaults(&faults), 0);
    return faults;
  }
  static void ExpectNoCallerFaults() {
    const VxStandinCallerFaults faults = CallerFaults();
    EXPECT_EQ(faults.total, 0) << "a stale/unknown/double release is a caller fault; the last one: "
                               << faults.last;
  }

  void Load(const std::string& json) {
    ASSERT_EQ(VxStandin_LoadScenarioJson(json.c_str()), 0) << VxStandin_LastError();
  }

  // Create, configure (with the given enable items) and resume.
  void Start(uint64_t enableItems = platform::native::kEnableItemDepth) {
    static int env = 1, activity = 2;
    ASSERT_EQ(api().VxArSession_create(&env, &activity, &session_), 0);
    api().VxArConfig_create(session_, &config_);
    api().VxArConfig_setEnableItem(session_, config_, enableItems);
    ASSERT_EQ(api().VxArSession_configure(session_, config_), 0);
    ASSERT_EQ(api().VxArSession_resume(session_), 0);
  }

  // One frame update as the SDK does it; returns the status (the frame is kept in frame_).
  int32_t Update() {
    if (frame_ != nullptr) api().VxArFrame_destroy(frame_);
    frame_ = nullptr;
    api().SetCurrentSessionHandle(session_);
    api().GetRenderEventFunc()(1);
    api().WaitForRenderingThreadFinished();
    int32_t status = 0;
    api().GetCurrentFrameHandleAndStatus(&frame_, &status);
    return status;
  }

  NDKPoseData CameraPose(bool displayOriented = false) {
    VxArCamera* camera = nullptr;
    api().VxArFrame_acquireCamera(session_, frame_, &camera);
    VxArPose* pose = nullptr;
    const NDKPoseData identity{0, 0, 0, 1, 0, 0, 0};
    api().VxArPose_create(session_, &identity, &pose);
    if (displayOriented)
      api().VxArCamera_getDisplayOrientedPose(session_, camera, pose);
    else
      api().VxArCamera_getPose(session_, camera, pose);
    NDKPoseData raw{};
    api().VxArPose_getPoseRaw(session_, pose, &raw);
    api().VxArPose_destroy(pose);
    api().VxArCamera_release(camera);
    return raw;
  }

  // The trackables of `type` (a type or a filter) the session lists: All every one it tracks, Updated those
  // updated in the current frame; each acquired reference is given back (the session keeps the handles).
  std::vector<VxArTrackable*> All(int32_t type) {
    VxArTrackableList* list = nullptr;
    api().VxArTrackableList_create(session_, &list);
    api().VxArSession_getAllTrackables(session_, type, list);
    return Drain(list);
  }
  std::vector<VxArTrackable*> Updated(int32_t type) {
    VxArTrackableList* list = nullptr;
    api().VxArTrackableList_create(session_, &list);
    api().VxArFrame_getUpdatedTrackables(session_, frame_, type, list);
    return Drain(list);
  }
  int32_t State(const VxArTrackable* t) {
    int32_t state = -1;
    api().VxArTrackable_getTrackingState(session_, t, &state);
    return state;
  }

  int32_t TrackingState() {
    VxArCamera* camera = nullptr;
    api().VxArFrame_acquireCamera(session_, frame_, &camera);
    int32_t state = -1;
    api().VxArCamera_getTrackingState(session_, camera, &state);
    api().VxArCamera_release(camera);
    return state;
  }

  // Destroys the frame, the session and the configuration (each may be null).
  void EndSession() {
    api().VxArFrame_destroy(frame_);
    frame_ = nullptr;
    api().VxArSession_destroy(session_);
    session_ = nullptr;
    api().VxArConfig_destroy(config_);
    config_ = nullptr;
  }

  VxArSession* session_ = nullptr;
  VxArConfig* config_ = nullptr;
  VxArFrame* frame_ = nullptr;

 private:
  // Every trackable of a list, each acquired reference given back; the list is destroyed.
  std::vector<VxArTrackable*> Drain(VxArTrackableList* list) {
    int32_t size = 0;
    api().VxArTrackableList_getSize(session_, list, &size);
    std::vector<VxArTrackable*> out;
    for (int32_t i = 0; i < size; ++i) {
      VxArTrackable* t = nullptr;
      api().VxArTrackableList_acquireItem(session_, list, i, &t);
      out.push_back(t);
      api().VxArTrackable_release(t);
    }
    api().VxArTrackableList_destroy(list);
    return out;
  }
};

// A scenario without drift: the phone walks north at 1 m/s towards a 12 m facade 40 m ahead, with a
// person 8 m ahead.
inline const char* kStillScenario = R"({
  "site": {"name": "test"},
  "engine": {
    "slamOrigin": {"position": [500001.0, 4000000.5, 11.2], "yawDeg": 20},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 11.5], "yawDeg": 0, "pitchDeg": 0},
                   {"t": 10, "position": [500000, 4000010, 11.5], "yawDeg": 0, "pitchDeg": 0}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "reasons": [{"t": 0.05, "reason": "SHAKE"}],
    "onlineIntrinsicsEveryFrames": 2,
    "scene": {
      "groundZ": 10,
      "buildings": [{"from": [499950, 4000040], "to": [500050, 4000040], "height": 12}],
      "people": [{"position": [500000, 4000008], "radius": 0.4, "height": 1.8}]
    }
  }
})";

}  // namespace standin::trevane::test
