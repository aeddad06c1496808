// The road to Ready as scripted runs of the whole app: what the tracking engine and the host's location
// service say decides when the session manager becomes Ready and which error codes the host receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppSceneFixture.h"

namespace session_test {
namespace {

// A phone standing still, slightly tilted (so its SLAM pose is not the origin).
constexpr const char* kStillTilted =
    R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5}]}})";
// GPS fixes every `every` seconds (from t = 0) at the given accuracy and latitude.
std::string Gps(double accuracy, double latitude = 31.2304, double every = 0.2) {
  return R"("gps": {"tracks": [{"every": )" + std::to_string(every) + R"(, "accuracy": )" +
         std::to_string(accuracy) + R"(, "until": 60, "points": [{"t": 0, "latitude": )" +
         std::to_string(latitude) + R"(, "longitude": 121.4737, "altitude": 4}]}]})";
}
// Indoor-location events at the given times. Each record carries the location service's fix counts: the GPS
// fixes and indoor events served up to its time.
std::string Indoor(const std::vector<double>& times) {
  std::string out = R"("indoor": [)";
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i) out += ", ";
    out += R"({"t": )" + std::to_string(times[i]) + R"(, "env": 2})";
  }
  return out + "]";
}

struct ReadyCase {
  const char* name;
  std::string host;         // "host" members
  std::string engine;       // engine scenario
  double seconds;           // how long the run lasts
  bool ready;               // Ready at the end
  std::vector<int> errors;  // host error ids in order, repeats of one id folded into one
  int min1;                 // at least this many error 1
  int count9;               // exactly this many error 9
};

std::vector<int> Folded(const std::vector<int>& ids) {
  std::vector<int> out;
  for (int id : ids)
    if (out.empty() || out.back() != id) out.push_back(id);
  return out;
}

class RoadToReady : public AppSceneFixture, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(RoadToReady, ScriptedRun) {
  const ReadyCase& c = GetParam();
  StartApp(HostWith(c.host), c.engine);
  RunFor(c.seconds);
  const bool ready = Manager().SessionStatus() == VireSessionStatus::Ready;
  EXPECT_EQ(ready, c.ready) << c.name << ": status " << ToString(Manager().SessionStatus());
  const std::vector<int> errors = HostErrors();
  EXPECT_EQ(Folded(errors), c.errors) << c.name << ": the host's error codes in order";
  EXPECT_GE(Count(errors, 1), c.min1) << c.name << ": error 1 is sent at every Ready test while SLAM is lost";
  EXPECT_EQ(Count(errors, 9), c.count9) << c.name << ": error 9 once per new GPS count above 4";
}

const std::string kNotTrackingUntil3 =
    R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5}],
                   "tracking": [{"from": 0, "state": "STOPPED"}, {"from": 3, "state": "TRACKING"}]}})";
// The sensor at the SLAM origin with its axes: the engine answers the identity pose. Held in portrait, the
// landscape sensor is turned a quarter from the upright view, so the upright view is rolled back by it.
const std::string kOrigin =
    R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 0,
                                   "rollDeg": 90}]}})";

INSTANTIATE_TEST_SUITE_P(
    Session, RoadToReady,
    ::testing::Values(
        ReadyCase{"tracking, good GPS", Gps(5), kStillTilted, 3, true, {}, 0, 0},
        // Tests at about 1.0, 1.5, 2.0 and 2.5 s find SLAM lost; tracking returns at 3 s.
        ReadyCase{"SLAM lost until 3 s", Gps(5), kNotTrackingUntil3, 5, true, {1, 11}, 3, 0},
        ReadyCase{"pose at the origin", Gps(5), kOrigin, 4, false, {}, 0, 0},
        ReadyCase{"GPS accuracy 39.9 m", Gps(39.9), kStillTilted, 3, true, {}, 0, 0},
        ReadyCase{"GPS accuracy 40 m", Gps(40), kStillTilted, 3, false, {}, 0, 0},
        ReadyCase{"GPS latitude 0", Gps(5, 0.0), kStillTilted, 3, false, {}, 0, 0},
        // Fixes every 0.2 s: the records at 0, 0.2 and 0.4 s count 1 to 3 fixes (no weak-GPS error); the
        // one at 2 s counts 11 GPS fixes and 4 indoor events, the one at 1.8 s 10 fixes.
        ReadyCase{"11 GPS and 4 LBS fixes",
                  Gps(50) + ", " + Indoor({0, 0.2, 0.4, 2.0}),
                  kStillTilted,
                  3,
                  true,
                  {},
                  0,
                  0},
        ReadyCase{"10 GPS and 4 LBS fixes",
                  Gps(50) + ", " + Indoor({0, 0.2, 0.4, 1.8}),
                  kStillTilted,
                  3,
                  false,
                  {9},
                  0,
                  1},
        ReadyCase{"11 GPS and 3 LBS fixes",
                  Gps(50) + ", " + Indoor({0, 0.4, 2.0}),
                  kStillTilted,
                  3,
                  false,
                  {9},
                  0,
                  1},
        // A fix a second: records at 2, 3, 4, 4.5, 5 and 6 s count 3, 4, 5, 5, 6 and 7 fixes.
        ReadyCase{"error 9 at each new GPS count above 4",
                  Gps(50, 31.2304, 1.0) + ", " + Indoor({2, 3, 4, 4.5, 5, 6}),
                  kStillTilted,
                  7,
                  false,
                  {9},
                  0,
                  3}),
    [](const ::testing::TestParamInfo<ReadyCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

class ReadyDetails : public AppSceneFixture {};

TEST_F(ReadyDetails, GpsWeakNoticeIsRequestedWithErrorNine) {
  StartApp(HostWith(Gps(50) + ", " + Indoor({0.8})), kStillTilted);  // 5 fixes by 0.8 s
  RunFor(3);
  EXPECT_EQ(Count(HostErrors(), 9), 1);
  EXPECT_TRUE(LoggedStartingWith(
      std::string("VireSessionManager notice: ") + VireSessionManager::kGpsWeakNotice, LogType::Log))
      << "the weak-GPS notice is requested with error 9";
}

TEST_F(ReadyDetails, NothingStartsWithoutTheFineLocationPermission) {
  LoadApp(HostWith(Gps(5)), kStillTilted, /*grantLocation=*/false);
  Foreground();
  RunFor(3);
  EXPECT_FALSE(Manager().has_start_session) << "the start sequence waits for the fine-location permission";
  EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::None);
  EXPECT_EQ(engine_->permissions().requestCount(platform::engine::Permissions::FineLocation), 1)
      << "the permission is asked once at start";
  engine_->permissions().SetAuthorized(platform::engine::Permissions::FineLocation, true);
  RunFor(3);
  EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::Ready)
      << "granted later, the road to Ready goes on";
}

TEST_F(ReadyDetails, LostTrackingWhileTrackingFallsBackToReady) {
  // SLAM lost from 6 s to 7 s after the session was (as if) localised.
  StartApp(
      HostWith(Gps(5)),
      R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5}],
                          "trackingLoss": [{"from": 6, "to": 7}]}})");
  RunFor(3);
  ASSERT_EQ(Manager().SessionStatus(), VireSessionStatus::Ready);
  Manager().setSessionStatus(VireSessionStatus::Tracking);
  RunFor(3.5);
  EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::LostTracking);
  EXPECT_EQ(HostErrors(), std::vector<int>{1}) << "losing SLAM while Tracking sends error 1";
  RunFor(1.5);
  EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::Ready) << "tracking again goes back to Ready";
  EXPECT_EQ(HostErrors(), (std::vector<int>{1, 11})) << "and closes error 1 with 11";
  EXPECT_TRUE(VireSessionManager::slam_retracking());
}

}  // namespace
}  // namespace session_test
