// Coupling with the semantic-segmentation pre-check in the running app: after a scan reaches Tracking, the
// coupling timer runs out, the segmentation judges a frame of the facade ahead, and the coupling request
// sends that frame with its mask; the answer renews the cloud pose and its record pulls the drifted SLAM pose
// back onto the ground truth. A view blocked right in front of the lens refuses the attempt only while
// Tracking; otherwise the segmentation's verdict decides.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "VpsAppFixture.h"
#include "platform/engine/EngineClock.h"
#include "session/QUORSemanticProvider.h"
#include "session/TrevaneCoupling.h"

namespace session_test {
namespace {

using Virelia::QuorModule::RequestType;
using Virelia::Trevane::TrevaneCoupling;

// The engine scenario: `trajectory` keys (the camera pitched up 12 degrees towards a tall facade 80 m north),
// further members of "scene" and of "engine".
std::string FacadeScenario(const std::string& trajectory, const std::string& sceneMore = "",
                           const std::string& engineMore = "") {
  return R"({"engine": {"trajectory": [)" + trajectory + R"(], "scene": {"groundZ": 4.0, "buildings": [
         {"from": [351000, 3456860], "to": [351400, 3456860], "height": 120}])" +
         (sceneMore.empty() ? "" : ", " + sceneMore) + "}" + (engineMore.empty() ? "" : ", " + engineMore) +
         "}}";
}

// A slow walk towards the facade with a SLAM drift of 5 cm per metre walked: frames the segmentation lets
// through, and enough drift over the 15 s coupling interval to see a record remove it.
std::string DriftingFacadeWalk() {
  return FacadeScenario(R"({"t": 0, "position": [351200, 3456780, 5.6], "yawDeg": 0, "pitchDeg": 12},
                           {"t": 40, "position": [351200, 3456800, 5.6], "yawDeg": 0, "pitchDeg": 12})",
                        "", R"("drift": {"positionPerMetre": 0.05})");
}

// The phone walks 10 m towards the facade and stops with a tree right in front of the lens: a view whose
// points are too near while Tracking, and whose picture the segmentation refuses for the tree.
std::string FacadeThenATreeInFront() {
  return FacadeScenario(R"({"t": 0, "position": [351200, 3456780, 5.6], "yawDeg": 0, "pitchDeg": 12},
                           {"t": 2, "position": [351200, 3456780.5, 5.6], "yawDeg": 0, "pitchDeg": 12},
                           {"t": 12, "position": [351200, 3456790, 5.6], "yawDeg": 0, "pitchDeg": 12},
                           {"t": 60, "position": [351200, 3456790, 5.6], "yawDeg": 0, "pitchDeg": 12})",
                        R"("trees": [{"position": [351200, 3456791.2], "radius": 0.6, "height": 4}])");
}

double DriftMetres() {
  VxStandinFrameTruth truth{};
  if (VxStandin_GetLastFrameTruth(&truth) != 0) return -1;
  return std::hypot(truth.driftPosition[0], truth.driftPosition[1], truth.driftPosition[2]);
}

class CouplingSemanticTest : public LoggedVpsAppFixture {
 protected:
  // A manual scan through the semantic pre-check on `engine`, answered: the app is Tracking.
  void ScanToTracking(const std::string& engine) {
    VireSwitch::switchData().vpsPredetection = 1;
    UsePositioningScenario(engine);
    StartToReady(GoodLocation(5, 2), engine);
    Manager().MunualVpsRequest(RequestType::MunualClick);
    ASSERT_TRUE(RunUntil([this] {
      return Manager().SessionStatus() == VireSessionStatus::Tracking &&
             !QuorApi::Instance()->IsInUploadingStatus();
    })) << "the scan passes the semantic pre-check and is answered";
  }

  // Frames until `done` holds, for at most `seconds` of simulated time; whether it held.
  bool RunUntilWithin(double seconds, const std::function<bool()>& done) {
    const double giveUp = engine_->clock().time() + seconds;
    return RunUntil([this, &done, giveUp] { return done() || engine_->clock().time() > giveUp; }) && done();
  }

  int SegmentationsStarted() const {
    int count = 0;
    for (const std::string& line : Logged(LogType::Log))
      count += line.rfind("QUORSemanticProvider StartQUORSemanticSeg!!", 0) == 0 ? 1 : 0;
    return count;
  }
};

TEST_F(CouplingSemanticTest, TheTimerRunsOutAndTheSegmentedFrameReLocalisesThePhone) {
  ScanToTracking(DriftingFacadeWalk());
  if (HasFatalFailure()) return;
  ASSERT_EQ(VxStandin_GetCouplingRecordCount(), 1) << "the scan's answer hands the engine its record";
  TrevaneCoupling* coupling = TrevaneCoupling::Instance();
  ASSERT_EQ(coupling->m_RequestsStarted, 0);

  // Until the coupling answer's record reaches the engine (the 15 s interval and the round trip), keeping the
  // drift of the frame before it.
  double driftBefore = -1;
  ASSERT_TRUE(RunUntilWithin(20, [&driftBefore] {
    if (VxStandin_GetCouplingRecordCount() > 1) return true;
    driftBefore = DriftMetres();
    return false;
  })) << "the coupling request is made and answered within 20 s";
  EXPECT_EQ(VxStandin_GetCouplingRecordCount(), 2);
  RunFor(0.2);  // the engine applies the record with its next frames
  const double driftAfter = DriftMetres();

  EXPECT_EQ(coupling->m_RequestsStarted, 1) << "one coupling request after the 15 s interval";
  EXPECT_EQ(SegmentationsStarted(), 2) << "the scan's segmentation, then the coupling attempt's";
  EXPECT_TRUE(LoggedStartingWith("UpdateCoupling set VireSessionManager.Instance.outImgBytes", LogType::Log))
      << "the coupling attempt passed the segmentation";
  EXPECT_FALSE(LoggedStartingWith("Auto Request For Trevane Failed", LogType::Log))
      << "no attempt failed on the way";

  const auto transfers = business_.AcceptedTransfers("QUOR");
  ASSERT_EQ(transfers.size(), 2u) << "the scan, then the coupling request";
  const auto& request = transfers[1];
  EXPECT_EQ(request["user"]["vpsMode"], "TrackingMode")
      << "a coupling request while Tracking refines the pose";
  EXPECT_TRUE(request.contains("gpose")) << "and carries the pose it refines";
  EXPECT_TRUE(request["user"].contains("mask")) << "the segmentation's mask travels with the request";
  const std::int64_t judged = QUORSemanticProvider::Instance()->time_stamp;
  EXPECT_EQ(request["imgDetail"][0]["timestamp"], std::to_string(judged))
      << "the request carries the frame the segmentation judged";

  platform::native::SlamVpsCouplingRecord record{};
  ASSERT_EQ(VxStandin_GetLastCouplingRecord(&record), 1);
  EXPECT_EQ(record.couplingType, 2) << "a timer-driven coupling without an engine ask is COUPLING_AUTO";
  EXPECT_EQ(record.uploadtTimestamps, static_cast<double>(judged) / 1e9)
      << "the record pairs the cloud pose with the judged frame";
  const Json truth = positioning_->AnswerFor(judged);
  EXPECT_NEAR(VireSessionManager::vpsPoseWhenAlign.position.x, truth["pose"]["t"][0].get<double>(), 1e-6)
      << "the answer renews the cloud pose";
  EXPECT_NEAR(VireSessionManager::vpsPoseWhenAlign.position.y, truth["pose"]["t"][1].get<double>(), 1e-6);
  EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::Tracking);

  ASSERT_GT(driftBefore, 0.1) << "15 s of walking drifted the SLAM pose";
  EXPECT_LT(driftAfter, 0.5 * driftBefore)
      << "the coupling record removes the drift that grew since the scan";
}

// While Tracking, a view blocked right in front of the lens refuses the attempt before the segmentation and
// retries 1 s later; once the status is no longer Tracking the same view no longer refuses it, and the retry
// reaches the segmentation, whose verdict on the tree fails it.
TEST_F(CouplingSemanticTest, ATooNearViewRefusesTheAttemptOnlyWhileTracking) {
  ScanToTracking(FacadeThenATreeInFront());
  if (HasFatalFailure()) return;
  TrevaneCoupling* coupling = TrevaneCoupling::Instance();
  const std::string refused =
      "Auto Request For Trevane Failed(coupling error:Mobile phone is too close to the target, please keep "
      "more than 2m away from the target)";
  ASSERT_TRUE(RunUntilWithin(20, [this, &refused] { return LoggedStartingWith(refused, LogType::Log); }))
      << "the attempt after the 15 s interval is refused for the near view";
  EXPECT_EQ(coupling->m_CouplingTimer, 1) << "a refused attempt is retried after 1 s";
  EXPECT_TRUE(coupling->quorSegRetry);
  EXPECT_EQ(coupling->m_RequestsStarted, 0);
  EXPECT_EQ(SegmentationsStarted(), 1) << "only the scan ran the segmentation: the refusal comes before it";

  Manager().setSessionStatus(VireSessionStatus::Ready);
  const std::string treeRefused = "Auto Request For Trevane Failed(coupling error: 启动VPS请远离树木)";
  ASSERT_TRUE(
      RunUntilWithin(5, [this, &treeRefused] { return LoggedStartingWith(treeRefused, LogType::Log); }))
      << "not Tracking, the near view no longer refuses: the retry reaches the segmentation, and its verdict "
         "on the tree fails the attempt with the verdict's reason";
  EXPECT_EQ(SegmentationsStarted(), 2);
  EXPECT_EQ(coupling->m_RequestsStarted, 0) << "a refused segmentation makes no request";
  EXPECT_EQ(business_.AcceptedTransfers("QUOR").size(), 1u);
  // The verdict arrives in the provider's frame step, which may come before the component's own.
  EXPECT_NEAR(coupling->m_CouplingTimer, 1.0, platform::engine::EngineClock::kDefaultFrameTime + 1e-4)
      << "and is retried after 1 s";
  EXPECT_FALSE(VireSessionManager::outImgBytes.has_value()) << "a refused frame is not kept for a request";
}

}  // namespace
}  // namespace session_test
