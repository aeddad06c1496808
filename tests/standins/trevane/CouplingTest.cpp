// Coupling records during a walk, as the system sends them: the record pairs the cloud pose of a request's
// frame with the SLAM pose of that same frame, and arrives some frames later while the phone walks on. The
// engine learns the mapping from UTM into its SLAM frame from the records alone: a user's localisation (the
// one the app aligns its view with from the same two poses) sets it and moves nothing, so that alignment
// holds; each later record shrinks the drift since then to what grew after its request (all of it at gain
// 1, about half at gain 0.5). Records are applied from their own poses, never from the scenario's truth, and
// every accepted record is counted and readable back with its type.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

constexpr int32_t kUser = 1, kAuto = 2, kSlam = 3;

Rigid FromTruth(const double position[3], const double rotation[4]) {
  return {{rotation[0], rotation[1], rotation[2], rotation[3]}, {position[0], position[1], position[2]}};
}

// Camera axes (right, down, forward) -> (right, up, backward).
const Rigid kFlip{{1, 0, 0, 0}, {}};

class CouplingWalk : public TrevaneFixture {
 protected:
  VxStandinFrameTruth Truth() {
    VxStandinFrameTruth truth{};
    EXPECT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
    return truth;
  }
  // The record the SDK builds for the current frame: cloud pose = ground truth moved by `survey` (the
  // cloud's own error, a UTM transform), SLAM pose as the SDK's left-handed engine pose, w first.
  SlamVpsCouplingRecord RecordNow(int32_t type, const Rigid& survey = {}) {
    VxStandinFrameTruth truth = Truth();
    const Rigid cloud = survey * FromTruth(truth.utmPosition, truth.utmRotation);
    truth.utmPosition[0] = cloud.t.x;
    truth.utmPosition[1] = cloud.t.y;
    truth.utmPosition[2] = cloud.t.z;
    truth.utmRotation[0] = cloud.q.x;
    truth.utmRotation[1] = cloud.q.y;
    truth.utmRotation[2] = cloud.q.z;
    truth.utmRotation[3] = cloud.q.w;
    SlamVpsCouplingRecord r = CouplingRecord(truth, CameraPose(), type);
    r.uploadtTimestamps = static_cast<double>(truth.timestampNs) / 1e9;
    return r;
  }
  // The app's view: the UTM camera that the SLAM camera of this frame maps to through the alignment the app
  // made from `record` (cloud pose = alignment * recorded pose). Its error against ground truth, in metres.
  double ViewErrorMetres(const SlamVpsCouplingRecord& record) {
    const Rigid recorded{Quat{-record.slamQx, -record.slamQy, record.slamQz, record.slamQw}.Normalized(),
                         {record.slamX, record.slamY, -record.slamZ}};
    const Rigid cloud{Quat{record.quorQx, record.quorQy, record.quorQz, record.quorQw}.Normalized(),
                      {record.quorX, record.quorY, record.quorZ}};
    const Rigid alignment = cloud * kFlip * recorded.Inverse();
    const VxStandinFrameTruth truth = Truth();
    const Rigid seen = alignment * FromTruth(truth.slamPosition, truth.slamRotation) * kFlip;
    return (seen.t - FromTruth(truth.utmPosition, truth.utmRotation).t).Norm();
  }
  double DriftMetres() {
    const VxStandinFrameTruth truth = Truth();
    return std::hypot(truth.driftPosition[0], truth.driftPosition[1], truth.driftPosition[2]);
  }
  int32_t Send(SlamVpsCouplingRecord r) {
    return api().VxArSession_loadEntityModel(session_, kEntitySlamVps, sizeof r,
                                             reinterpret_cast<uint8_t*>(&r));
  }
  void Walk(int frames) {
    for (int i = 0; i < frames; ++i)
      ASSERT_EQ(Update(), VXAR_SUCCESS);
  }
};

const char* kWalk = R"({"engine": {
  "trajectory": [{"t": 0, "position": [100, 200, 1.5], "yawDeg": 0},
                 {"t": 30, "position": [100, 236, 1.5], "yawDeg": 0},
                 {"t": 60, "position": [136, 236, 1.5], "yawDeg": 90}],
  "drift": {"positionPerMetre": 0.03, "yawDegPerMetre": 0.3, "couplingGain": %GAIN%}}})";

std::string WalkAtGain(double gain) {
  std::string text = kWalk;
  text.replace(text.find("%GAIN%"), 6, std::to_string(gain));
  return text;
}

TEST_F(CouplingWalk, AUserRecordSetsTheViewAndLaterRecordsTakeAwayTheDriftSince) {
  struct Case {
    double gain;
    double leftAtMost;  // share of the view error before the record that may stay (beyond what grew since)
  };
  for (const Case& c : {Case{1.0, 0.0}, Case{0.5, 0.55}}) {
    SCOPED_TRACE("coupling gain " + std::to_string(c.gain));
    VxStandin_Reset();
    Load(WalkAtGain(c.gain));
    VxStandin_SetStepSeconds(0.5);
    Start();
    // The first localisation comes after 18 m of drifting walk.
    Walk(30);
    const SlamVpsCouplingRecord first = RecordNow(kUser);
    Walk(2);
    const double driftBefore = DriftMetres();
    ASSERT_GT(driftBefore, 0.3) << "the walk has drifted before the first localisation";
    ASSERT_EQ(Send(first), VXAR_SUCCESS);
    Walk(1);
    EXPECT_NEAR(DriftMetres(), driftBefore, 0.1)
        << "the record that sets the view does not move the SLAM world";
    EXPECT_LT(ViewErrorMetres(first), 0.15)
        << "the view aligned from the first record's own poses holds after it";

    const int32_t types[] = {kAuto, kSlam, kAuto};
    for (int coupling = 0; coupling < 3; ++coupling) {
      Walk(30);
      const SlamVpsCouplingRecord record = RecordNow(types[coupling]);
      const double atRequest = ViewErrorMetres(first);
      // The answer comes back two frames (1.2 m of walk) later.
      Walk(2);
      const double errorBefore = ViewErrorMetres(first);
      const double grown = std::abs(errorBefore - atRequest);
      ASSERT_GT(errorBefore, 0.3) << "the walk has drifted away from the view";
      ASSERT_EQ(Send(record), VXAR_SUCCESS);
      Walk(1);
      const double errorAfter = ViewErrorMetres(first);
      EXPECT_LT(errorAfter, errorBefore)
          << "coupling " << coupling << " must shrink the drift under the view";
      EXPECT_LE(errorAfter, c.leftAtMost * atRequest + grown + 0.25)
          << "coupling " << coupling
          << " leaves at most the share the gain keeps plus what grew since the request";
      EXPECT_EQ(VxStandin_GetCouplingRecordCount(), coupling + 2) << "every accepted record is counted";
      SlamVpsCouplingRecord last{};
      ASSERT_EQ(VxStandin_GetLastCouplingRecord(&last), 1);
      EXPECT_EQ(last.couplingType, types[coupling]) << "the last record reads back with its type";
      EXPECT_EQ(std::memcmp(&last, &record, sizeof last), 0) << "the record reads back byte for byte";
    }
    EndSession();
  }
}

TEST_F(CouplingWalk, RecordsAreAppliedFromTheirOwnPosesNeverFromTheTruth) {
  // No drift at all, and a cloud whose every answer is off the truth by the same 4 m and 3 degrees (its
  // survey differs from the scenario's frame): the records agree with each other, so nothing may move.
  Load(R"({"engine": {
    "trajectory": [{"t": 0, "position": [100, 200, 1.5], "yawDeg": 0},
                   {"t": 30, "position": [100, 236, 1.5], "yawDeg": 0}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0}}})");
  VxStandin_SetStepSeconds(0.5);
  Start();
  const Quat turn = Quat::AxisAngle({0, 0, 1}, Radians(3));
  const Vec3 start{100, 200, 0};
  const Rigid survey{turn, start - turn.Rotate(start) + Vec3{4, 0, 0}};
  for (const int32_t type : {kUser, kAuto, kSlam, kAuto}) {
    Walk(10);
    const SlamVpsCouplingRecord record = RecordNow(type, survey);
    Walk(1);
    ASSERT_EQ(Send(record), VXAR_SUCCESS);
    Walk(1);
    EXPECT_LT(DriftMetres(), 1e-3) << "record type " << type
                                   << " must not move a SLAM world that has not drifted";
  }
}

TEST_F(CouplingWalk, ALaterUserRecordSetsTheViewAnewAndTheDriftIsTakenAwayUnderIt) {
  Load(WalkAtGain(1.0));
  VxStandin_SetStepSeconds(0.5);
  Start();
  Walk(10);
  ASSERT_EQ(Send(RecordNow(kUser)), VXAR_SUCCESS);
  Walk(30);
  // The user scans again: the app aligns its view anew from this record's poses, drifted as they are.
  const SlamVpsCouplingRecord rescan = RecordNow(kUser);
  Walk(1);
  const double driftBefore = DriftMetres();
  ASSERT_EQ(Send(rescan), VXAR_SUCCESS);
  Walk(1);
  EXPECT_NEAR(DriftMetres(), driftBefore, 0.1) << "a user's localisation moves nothing";
  EXPECT_LT(ViewErrorMetres(rescan), 0.6) << "the view aligned anew holds (one frame of drift grew since)";
  Walk(30);
  const double drifted = ViewErrorMetres(rescan);
  ASSERT_EQ(Send(RecordNow(kAuto)), VXAR_SUCCESS);
  Walk(1);
  EXPECT_LT(ViewErrorMetres(rescan), 0.25 * drifted + 0.3)
      << "a later record takes the drift away under the view aligned anew";
  EndSession();
}

}  // namespace
}  // namespace standin::trevane::test
