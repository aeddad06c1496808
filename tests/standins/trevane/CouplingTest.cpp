// Coupling records during a walk, as the system sends them: the record pairs the cloud pose of a request's
// frame with the SLAM pose of that same frame, and arrives some frames later while the phone walks on. Each
// record must shrink the drift, leaving at most what grew since the request (all of it at gain 1, about half
// at gain 0.5), and every accepted record must be counted and readable back with its type.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

class CouplingWalk : public TrevaneFixture {
 protected:
  // The record the SDK builds for the current frame: cloud pose = ground truth, SLAM pose as the SDK's
  // left-handed engine pose, w first.
  SlamVpsCouplingRecord RecordNow(int32_t type) {
    VxStandinFrameTruth truth{};
    EXPECT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
    SlamVpsCouplingRecord r = CouplingRecord(truth, CameraPose(), type);
    r.uploadtTimestamps = static_cast<double>(truth.timestampNs) / 1e9;
    return r;
  }
  double DriftMetres() {
    VxStandinFrameTruth truth{};
    EXPECT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
    return std::hypot(truth.driftPosition[0], truth.driftPosition[1], truth.driftPosition[2]);
  }
  double DriftYawDeg() {
    VxStandinFrameTruth truth{};
    EXPECT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
    return std::abs(truth.driftYawDeg);
  }
  int32_t Send(SlamVpsCouplingRecord r) {
    return api().VxArSession_loadEntityModel(session_, kEntitySlamVps, sizeof r,
                                             reinterpret_cast<uint8_t*>(&r));
  }
};

TEST_F(CouplingWalk, EachLateRecordShrinksTheDriftToWhatGrewSinceItsRequest) {
  struct Case {
    double gain;
    double leftAtMost;  // share of the drift before the record that may stay (beyond what grew since)
  };
  for (const Case& c : {Case{1.0, 0.0}, Case{0.5, 0.55}}) {
    SCOPED_TRACE("coupling gain " + std::to_string(c.gain));
    VxStandin_Reset();
    Load(R"({"engine": {
      "trajectory": [{"t": 0, "position": [100, 200, 1.5], "yawDeg": 0},
                     {"t": 30, "position": [100, 236, 1.5], "yawDeg": 0},
                     {"t": 60, "position": [136, 236, 1.5], "yawDeg": 90}],
      "drift": {"positionPerMetre": 0.03, "yawDegPerMetre": 0.3, "couplingGain": )" +
         std::to_string(c.gain) + "}}}");
    VxStandin_SetStepSeconds(0.5);
    Start();
    const int32_t types[] = {1, 2, 3};
    for (int coupling = 0; coupling < 3; ++coupling) {
      for (int i = 0; i < 30; ++i)
        ASSERT_EQ(Update(), VXAR_SUCCESS);
      const SlamVpsCouplingRecord record = RecordNow(types[coupling]);
      const double atRequest = DriftMetres();
      const double yawAtRequest = DriftYawDeg();
      // The answer comes back two frames (1.2 m of walk) later.
      for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Update(), VXAR_SUCCESS);
      const double before = DriftMetres();
      const double grown = before - atRequest;
      ASSERT_EQ(Send(record), VXAR_SUCCESS);
      ASSERT_EQ(Update(), VXAR_SUCCESS);
      const double after = DriftMetres();
      EXPECT_LT(after, before) << "coupling " << coupling << " must shrink the drift";
      EXPECT_LE(after, c.leftAtMost * atRequest + std::abs(grown) + 0.2)
          << "coupling " << coupling
          << " leaves at most the share the gain keeps plus what grew since the request";
      EXPECT_LE(DriftYawDeg(), c.leftAtMost * yawAtRequest + 1.0) << "the yaw drift shrinks with it";
      EXPECT_EQ(VxStandin_GetCouplingRecordCount(), coupling + 1) << "every accepted record is counted";
      SlamVpsCouplingRecord last{};
      ASSERT_EQ(VxStandin_GetLastCouplingRecord(&last), 1);
      EXPECT_EQ(last.couplingType, types[coupling]) << "the last record reads back with its type";
      EXPECT_EQ(std::memcmp(&last, &record, sizeof last), 0) << "the record reads back byte for byte";
    }
    // The next gain plays on a session of its own.
    api().VxArFrame_destroy(frame_);
    api().VxArSession_destroy(session_);
    api().VxArConfig_destroy(config_);
    frame_ = nullptr;
    session_ = nullptr;
    config_ = nullptr;
  }
}

}  // namespace
}  // namespace standin::trevane::test
