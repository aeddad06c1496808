// Automatic scans (one a second while not localised, at most 3 requests and 30 s of active frames, the
// time-out notice) and the yaw judge (strictly more than 120 degrees asks the tracking engine's reason).
// Frames are 0.25 s on the simulated clock.
#include <string>

#include "foundation/VxApiProvider.h"
#include "platform/engine/Permissions.h"
#include "tests/session/CouplingFixture.h"
#include "world/WorldControl.h"

namespace session_test {
namespace {

// Drives two per-frame components through the fixture's simulated frames and checks their counters
// after a known number of frames. The scan tests first open the gates an automatic scan waits for,
// then close one at a time and watch the scan count stay put. The yaw tests check the angle
// arithmetic without a scene, then the component's countdown, then the path from the host's
// orientation to the reason the provider holds. Gates such as the upload state and the last yaw
// are shared state that a test sets directly.
class AutoScanTest : public CouplingFixture {
 protected:
  void SetUp() override {
    CouplingFixture::SetUp();
    // The base set-up must come first because it supplies the manager. From here on, a test that
    // wants no scan has to close a gate itself.
    manager_->setSessionStatus(VireSessionStatus::Ready);
    UILobby::m_ReadyToScan = true;
    WorldControl::m_IsResourceLoaded = true;
    scan_ = &SceneObject::Create("AutoVpsScanCom")->AddComponent<AutoVpsScanCom>();
  }

  // Matches the whole line, so a message that merely starts with the text is not counted.
  int CountLogged(const std::string& line) const {
    int n = 0;
    for (const auto& m : Logged(LogType::Log))
      n += m == line ? 1 : 0;
    return n;
  }

  // The loaded flag is static and outlives the fixture; left true, it would carry over into a
  // later test.
  void TearDown() override {
    WorldControl::m_IsResourceLoaded = false;
    CouplingFixture::TearDown();
  }

  AutoVpsScanCom* scan_ = nullptr;
};

TEST_F(AutoScanTest, ScansAtOnceThenOneSecondApart) {
  Frame();
  EXPECT_EQ(scan_->m_ScanCount, 1) << "the first active frame scans at once";
  EXPECT_EQ(scan_->m_CouplingTimer, 1);
  double last = engine_->clock().time();
  for (int scans = 2; scans <= 4; ++scans) {
    // The guard ends the wait after 100 frames (25 s), so a scanner that never fires fails the
    // assertion below instead of hanging the run.
    for (int guard = 0; scan_->m_ScanCount < scans && guard < 100; ++guard)
      Frame();
    ASSERT_EQ(scan_->m_ScanCount, scans) << "an automatic scan follows within a few seconds";
    EXPECT_GE(engine_->clock().time() - last, 1.0) << "automatic scans follow each other at least 1 s apart";
    // Exact comparison works because 0.25 and its multiples have exact binary values. Four frames
    // use up the second and the fifth one scans: 5 x 0.25 = 1.25.
    EXPECT_EQ(engine_->clock().time() - last, 1.25) << "1 s of frames, then the scan in the next frame";
    last = engine_->clock().time();
  }
}

TEST_F(AutoScanTest, UploadInFlightOrTrackingHoldsTheNextScan) {
  Frame();
  ASSERT_EQ(scan_->m_ScanCount, 1);
  SetUploading(true);
  // Twenty frames are 5 s, room for four scans at the usual 1.25 s spacing if the upload did not
  // hold them.
  for (int i = 0; i < 20; ++i)
    Frame();
  EXPECT_EQ(scan_->m_ScanCount, 1) << "no scan while an upload is in flight";
  EXPECT_EQ(scan_->m_CouplingTimer, 1) << "the interval restarts after the upload";
  SetUploading(false);
  // The timer still stands at a full second here, so four frames run it down and the fifth scans.
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_EQ(scan_->m_ScanCount, 2) << "the next scan follows 1 s after the upload ended";

  manager_->setSessionStatus(VireSessionStatus::Tracking);
  for (int i = 0; i < 20; ++i)
    Frame();
  EXPECT_EQ(scan_->m_ScanCount, 2) << "no automatic scan while Tracking";
  EXPECT_FALSE(AutoVpsScanCom::active);
}

TEST_F(AutoScanTest, NoScanOnceThreeRequestsWereSent) {
  QuorApi::m_VpsRequestCount = 3;
  for (int i = 0; i < 20; ++i)
    Frame();
  EXPECT_EQ(scan_->m_ScanCount, 0) << "after 3 requests of any type no automatic scan starts";
  EXPECT_FALSE(AutoVpsScanCom::active);
  EXPECT_EQ(scan_->m_TotalTime, 0) << "inactive frames do not count toward the 30 s";
}

TEST_F(AutoScanTest, StopsAfter30ActiveSecondsWithOneNotice) {
  // 120 x 0.25 s is exactly 30 s. Scans fall in frames 1, 6, 11 and so on up to 116, which makes
  // 24.
  for (int i = 0; i < 120; ++i)
    Frame();
  EXPECT_EQ(scan_->m_TotalTime, 30);
  const int scans = scan_->m_ScanCount;
  EXPECT_EQ(scans, 24) << "one scan every 1.25 s during the first 30 s";
  EXPECT_EQ(CountLogged(AutoVpsScanCom::kTimeoutNotice), 0);
  // Another 20 s: long enough for a notice repeated each frame or each second to show up in the
  // count.
  for (int i = 0; i < 80; ++i)
    Frame();
  EXPECT_EQ(scan_->m_ScanCount, scans) << "after 30 s of activity no scan follows";
  EXPECT_EQ(CountLogged(AutoVpsScanCom::kTimeoutNotice), 1) << "the time-out notice is requested once";
  EXPECT_FALSE(AutoVpsScanCom::active);
}

TEST_F(AutoScanTest, NotReadyToScanOrSwitchedOffKeepsItInactive) {
  UILobby::m_ReadyToScan = false;
  for (int i = 0; i < 8; ++i)
    Frame();
  EXPECT_EQ(scan_->m_ScanCount, 0) << "no scan before the main screen is ready";
  // The first gate is opened again so that the switch alone has to hold the scan back.
  UILobby::m_ReadyToScan = true;
  VireSwitch::switchData().autoVpsScan = 0;
  for (int i = 0; i < 8; ++i)
    Frame();
  EXPECT_EQ(scan_->m_ScanCount, 0) << "no scan with the switch off";
  EXPECT_EQ(scan_->m_TotalTime, 0);
}

TEST_F(AutoScanTest, WaitsForTheWorldContent) {
  WorldControl::m_IsResourceLoaded = false;
  for (int i = 0; i < 8; ++i)
    Frame();
  EXPECT_EQ(scan_->m_ScanCount, 0) << "no scan before the world content is loaded";
  WorldControl::m_IsResourceLoaded = true;
  Frame();
  EXPECT_EQ(scan_->m_ScanCount, 1) << "the first scan follows as soon as the content is loaded";
}

TEST(AngleYawJudgerTest, YawErrorTakesTheShorterWayRound) {
  struct Case {
    double yawNew, yawOld;
    float error;
    bool asks;
  };
  // Worked through: 10 against 350 differs by 340, and the shorter way is 360 - 340 = 20. 101
  // against 340 differs by 239, which gives 121, and swapping the two angles gives the same
  // result.
  const Case cases[] = {
      {10, 350, 20, false},  {100, 340, 120, false},  // exactly 120: not above the bound
      {101, 340, 121, true}, {340, 101, 121, true},  {200, 20, 180, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.yawNew) + " vs " + std::to_string(c.yawOld));
    const float error = AngleYawJudger::YawError(c.yawNew, c.yawOld);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(error > AngleYawJudger::kMaxYawError, c.asks) << "only a yaw error above 120 degrees asks";
  }
}

class AngleYawJudgerComponentTest : public CouplingFixture {
 protected:
  void SetUp() override {
    CouplingFixture::SetUp();
    judge_ = &SceneObject::Create("AngleYawJudger")->AddComponent<AngleYawJudger>();
    manager_->setSessionStatus(VireSessionStatus::Tracking);
  }
  AngleYawJudger* judge_ = nullptr;
};

TEST_F(AngleYawJudgerComponentTest, OneCheckAFrameAndNoneBeforeAnAcceptedAnswer) {
  EXPECT_EQ(AngleYawJudger::Instance(), judge_);
  Frame();
  judge_->update();
  EXPECT_EQ(judge_->timer, 1) << "with yaw_old 0 the check never runs";
  AngleYawJudger::yaw_old = 340;
  Frame();
  // Called twice on purpose: without the per-frame latch the timer would lose 0.25 twice and read
  // 0.5.
  judge_->update();
  judge_->update();
  EXPECT_EQ(judge_->timer, 0.75f) << "two calls in one frame run the check once";
  Frame();
  judge_->update();
  EXPECT_EQ(judge_->timer, 0.5f) << "the latch clears at the end of the frame";
  manager_->setSessionStatus(VireSessionStatus::Ready);
  Frame();
  judge_->update();
  EXPECT_EQ(judge_->timer, 1) << "outside Tracking the check waits a full second again";
}

// The judge at its bound, fed by the host's orientation: against yaw_old 340 an azimuth of 100 is exactly 120
// degrees off and asks nothing; 101 is 121 degrees off and asks the tracking engine for a pose with the yaw
// reason.
TEST_F(AngleYawJudgerComponentTest, OnlyAnOrientationMoreThan120DegreesOffSetsTheYawReason) {
  // The host is restarted because this test needs its own orientation script, with the azimuth
  // changing at 10 s.
  host_->Stop();
  StartHost(R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]},
                         "orientation": [{"t": 0, "azimuth": 100}, {"t": 10, "azimuth": 101}]}})");
  auto* service = &SceneObject::Create("VxApi")->AddComponent<Virelia::VxApi::VxApiProvider>();
  Frame();  // the service publishes itself when it starts
  engine_->permissions().SetAuthorized(platform::engine::Permissions::FineLocation, true);
  service->startVxSniffer();
  AngleYawJudger::yaw_old = 340;
  provider_->ResetSlamAskVpsReason();
  struct Step {
    double until;  // scenario seconds
    Reason reason;
    std::size_t outOfBoundary;
    const char* contract;
  };
  // The first step ends before the change at 10 s; the second leaves 2 s after it, enough for a
  // check that comes once a second.
  const Step steps[] = {
      {9.5, Reason::UNDEFINE, 0, "azimuth 100 against 340 is exactly 120 degrees off: no reason is set"},
      {12.0, Reason::YAW_OUTOFBOUNDARY, 1, "azimuth 101 is 121 degrees off: the yaw reason is set"},
  };
  for (const Step& step : steps) {
    while (engine_->clock().time() < step.until) {
      Frame();
      // The manager's own road to Ready would leave Tracking: the judge only runs in Tracking.
      manager_->setSessionStatus(VireSessionStatus::Tracking);
      judge_->update();
    }
    EXPECT_EQ(provider_->GetSlamAskVpsReason(), step.reason) << step.contract;
    // A lower bound, since the check may record more than one time before 12 s. For an expected 0
    // it proves nothing, hence the separate emptiness check.
    EXPECT_GE(judge_->m_OutOfBoundaryTimes.size(), step.outOfBoundary) << step.contract;
    if (step.outOfBoundary == 0) {
      EXPECT_TRUE(judge_->m_OutOfBoundaryTimes.empty()) << step.contract;
    }
  }
}

}  // namespace
}  // namespace session_test
