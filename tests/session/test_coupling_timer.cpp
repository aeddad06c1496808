// When the coupling component asks for a localisation: the interval while Tracking, at once on an engine
// ask, the retries after a failed or weak answer and after a refusal for an upload in flight, the gates that
// freeze the timer (occlusion among them), and an engine ask written while the previous one is handled.
// Frames are 0.25 s, so a timer of T seconds runs out after T / 0.25 frames and the request follows in the
// next frame.
#include <atomic>
#include <string>

#include "recognition/EnableDepthMapAndBlit.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/RgbOcclusionProvider.h"
#include "recognition/SUInteractiveManager.h"
#include "tests/session/CouplingFixture.h"

namespace session_test {
namespace {

class CouplingTimerTest : public CouplingFixture {
 protected:
  void SetUp() override {
    CouplingFixture::SetUp();
    VireSwitch::switchData().vpsPredetection = 0;  // no pre-check: requests follow the timer directly
    // No HD frame: a started request stops at the snapshot, so no answer comes back to move the timer (the
    // answers are given by hand where a test needs one).
    for (int i = 0; i < 100; ++i)  // one refusal per snapshot the tests make
      VxStandin_InjectStatus("VxArFrame_acquireCameraPreviewImage",
                             platform::native::VXAR_ERROR_NOT_YET_AVAILABLE);
    coupling_ = &SceneObject::Create("TrevaneCoupling")->AddComponent<TrevaneCoupling>();
    VireSessionManager::m_VpsHasSucceed = true;
    manager_->setSessionStatus(VireSessionStatus::Tracking);
  }

  // Frames run until the next coupling request, that frame included; -1 when none came within `limit`.
  int FramesUntilRequest(int limit = 200) {
    const int before = coupling_->m_RequestsStarted;
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (coupling_->m_RequestsStarted != before) return i;
    }
    return -1;
  }

  static constexpr int Frames(double seconds) { return static_cast<int>(seconds / kFrame); }

  TrevaneCoupling* coupling_ = nullptr;
};

TEST_F(CouplingTimerTest, WhileTrackingRequestsFollowEvery15Seconds) {
  EXPECT_EQ(FramesUntilRequest(), Frames(15) + 1) << "the first request comes once the initial 15 s ran out";
  EXPECT_EQ(coupling_->m_CouplingTimer, 15) << "a started request sets the interval again";
  EXPECT_TRUE(LoggedStartingWith("Auto Request For Trevane", LogType::Log));
  EXPECT_EQ(FramesUntilRequest(), Frames(15) + 1) << "the next request follows 15 s after the last";
}

TEST_F(CouplingTimerTest, EngineAskRequestsAtOnceEvenWhenNotTracking) {
  manager_->setSessionStatus(VireSessionStatus::Ready);
  Frame();
  TrevaneDataProvider::OnSlamStateCallback(static_cast<int>(Reason::SHAKE));
  EXPECT_EQ(FramesUntilRequest(1), 1) << "an engine ask starts an attempt in the next frame";
  EXPECT_TRUE(LoggedStartingWith("CheckCouplingRequest: SLAM ask For QUOR Because of : SHAKE", LogType::Log));
  EXPECT_EQ(provider_->GetSlamAskVpsReason(), Reason::UNDEFINE) << "the ask is taken when it is handled";
  EXPECT_EQ(coupling_->slamAskVpsReason, Reason::SHAKE);
  // Answered after the gates ran again without a new ask: an automatic coupling.
  Frame();
  coupling_->SetConfidence(0.9f);
  coupling_->UpdateCoupling(true, Answer(RequestType::Coupling, true));
  platform::native::SlamVpsCouplingRecord loaded{};
  ASSERT_EQ(VxStandin_GetLastCouplingRecord(&loaded), 1);
  EXPECT_EQ(loaded.couplingType, 2) << "no new ask between request and answer: COUPLING_AUTO";
}

TEST_F(CouplingTimerTest, RetryThreeSecondsAfterAFailedOrWeakCouplingAnswer) {
  for (const bool weak : {false, true}) {
    SCOPED_TRACE(weak ? "weak answer" : "failed answer");
    ASSERT_EQ(FramesUntilRequest(), Frames(15) + 1);
    coupling_->SetConfidence(0.35f);
    coupling_->UpdateCoupling(weak, Answer(RequestType::Coupling, weak));
    EXPECT_EQ(FramesUntilRequest(), Frames(3) + 1) << "the retry follows 3 s after the answer";
  }
}

TEST_F(CouplingTimerTest, FailedCouplingAnswerRetriesAlsoWhenNotTracking) {
  ASSERT_EQ(FramesUntilRequest(), Frames(15) + 1);
  manager_->setSessionStatus(VireSessionStatus::LostTracking);
  coupling_->UpdateCoupling(false, Answer(RequestType::Coupling, false));
  EXPECT_EQ(FramesUntilRequest(), Frames(3) + 1) << "a failed coupling allows the retry while not Tracking";
  EXPECT_TRUE(
      LoggedStartingWith("CheckCouplingRequest: QUOR SemanticSeg Failed So Need Retry", LogType::Log));
}

TEST_F(CouplingTimerTest, UploadInFlightRefusesAndRetriesAfterOneSecond) {
  coupling_->m_CouplingTimer = 0;
  SetUploading(true);
  Frame();
  EXPECT_EQ(coupling_->m_RequestsStarted, 0) << "no request while an upload is in flight";
  EXPECT_EQ(coupling_->m_CouplingTimer, 1) << "a refused attempt is retried after 1 s";
  EXPECT_TRUE(coupling_->quorSegRetry);
  EXPECT_TRUE(
      LoggedStartingWith("coupling error: VireSessionManager.m_QuorApi.IsInUploadingStatus()", LogType::Log));
  EXPECT_TRUE(LoggedStartingWith("Auto Request For Trevane Failed", LogType::Log));
  SetUploading(false);
  EXPECT_EQ(FramesUntilRequest(), Frames(1) + 1) << "the retry follows 1 s after the refusal";
}

TEST_F(CouplingTimerTest, GpsNotReadyFailsTheAttempt) {
  VireSwitch::switchData().gpsLbsSwitch = 1;  // GPS needed, and the host gives no usable fix
  coupling_->m_CouplingTimer = 0;
  Frame();
  EXPECT_EQ(coupling_->m_RequestsStarted, 0);
  EXPECT_EQ(coupling_->m_CouplingTimer, 1);
  EXPECT_TRUE(LoggedStartingWith("Auto Request For Trevane Failed(coupling error: GPS/LBS is not Ready)",
                                 LogType::Log));
}

struct GateCase {
  const char* name;
  void (*close)(VireSessionManager&);
  const char* log;
};

TEST_F(CouplingTimerTest, ClosedGatesFreezeTheTimer) {
  const GateCase cases[] = {
      {"no localisation succeeded yet",
       [](VireSessionManager&) { VireSessionManager::m_VpsHasSucceed = false; },
       "Vps service has not succeed"},
      {"occlusion running",
       [](VireSessionManager&) {
         // By hand (no checker keeps it running) on a device that runs occlusion, with the post-process.
         PreferenceManager::m_autoCheckRgbOcclusion = false;
         RgbOcclusionProvider::supportOcc = true;
         if (EnableDepthMapAndBlit::instance() == nullptr)
           SceneObject::Create("VireCamera")->AddComponent<EnableDepthMapAndBlit>();
         RgbOcclusionProvider::Instance()->StartCheckRGBOcclusion();
       },
       "RgbOcclusion is working ,so skip UpdateCoupling"},
      {"pre-detection running",
       [](VireSessionManager&) { VireSessionManager::SetVpsProdetectionProcessing(true); },
       "Vps Predetection is processing"},
      {"not Tracking and no retry",
       [](VireSessionManager& m) { m.setSessionStatus(VireSessionStatus::Ready); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.close(*manager_);
    coupling_->m_CouplingTimer = 5;
    for (int i = 0; i < Frames(20); ++i)
      Frame();
    EXPECT_EQ(coupling_->m_CouplingTimer, 5) << "a closed gate freezes the coupling timer";
    EXPECT_EQ(coupling_->m_RequestsStarted, 0) << "a closed gate makes no request";
    if (c.log != nullptr) {
      EXPECT_TRUE(LoggedStartingWith(c.log, LogType::Log));
    }
    // Open again.
    VireSessionManager::m_VpsHasSucceed = true;
    RgbOcclusionProvider::Instance()->StopCheckRGBOcclusion();
    VireSessionManager::SetVpsProdetectionProcessing(false);
    manager_->setSessionStatus(VireSessionStatus::Tracking);
  }
  // A closed gate does not swallow an engine ask either: it stays pending until the gates open.
  VireSessionManager::m_VpsHasSucceed = false;
  TrevaneDataProvider::SetSLAMAskVpsReason(Reason::RESUME);
  for (int i = 0; i < 4; ++i)
    Frame();
  EXPECT_EQ(provider_->GetSlamAskVpsReason(), Reason::RESUME) << "an ask waits while the gates are closed";
  VireSessionManager::m_VpsHasSucceed = true;
  EXPECT_EQ(FramesUntilRequest(1), 1);
}

// The occlusion gate needs both halves: occlusion switched on and its processing running. While it holds, the
// timer stands still and an engine ask waits until occlusion stops.
TEST_F(CouplingTimerTest, OcclusionFreezesTheTimerOnlyWhileSwitchedOnAndRunning) {
  RgbOcclusionProvider* occlusion = RgbOcclusionProvider::Instance();
  // By hand (no checker keeps it running) on a device that runs occlusion, with the post-process.
  PreferenceManager::m_autoCheckRgbOcclusion = false;
  RgbOcclusionProvider::supportOcc = true;
  SceneObject::Create("VireCamera")->AddComponent<EnableDepthMapAndBlit>();
  const struct {
    const char* name;
    bool switchedOn, running, frozen;
  } cases[] = {
      {"switched on, not running", true, false, false},
      {"running, switched off", false, true, false},
      {"switched on and running", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreferenceManager::checkRgbOcclusionConfig = c.switchedOn;
    occlusion->rgbOcclusionStarted = c.running;
    coupling_->m_CouplingTimer = 5;
    for (int i = 0; i < Frames(1); ++i)
      Frame();
    EXPECT_EQ(coupling_->m_CouplingTimer, c.frozen ? 5 : 4)
        << (c.frozen ? "running occlusion freezes the coupling timer" : "the timer runs down 1 s in 1 s");
  }
  EXPECT_TRUE(LoggedStartingWith("RgbOcclusion is working ,so skip UpdateCoupling", LogType::Log));

  occlusion->StopCheckRGBOcclusion();
  occlusion->StartCheckRGBOcclusion();
  coupling_->m_CouplingTimer = 2;
  TrevaneDataProvider::SetSLAMAskVpsReason(Reason::SHAKE);
  for (int i = 0; i < Frames(10); ++i)
    Frame();
  EXPECT_EQ(coupling_->m_RequestsStarted, 0) << "no request while occlusion runs, not even on an engine ask";
  EXPECT_EQ(provider_->GetSlamAskVpsReason(), Reason::SHAKE) << "the ask waits for occlusion to stop";
  EXPECT_EQ(coupling_->m_CouplingTimer, 2);
  occlusion->StopCheckRGBOcclusion();
  EXPECT_EQ(FramesUntilRequest(1), 1) << "the waiting ask is handled in the first frame after the stop";
}

// The 3D recognition gate: with 3D recognition allowed, 3D recognition switched on or a recognised 3D object
// held freezes the timer; with it not allowed, neither does.
TEST_F(CouplingTimerTest, ThreeDRecognitionFreezesTheTimerOnlyWhileAllowed) {
  SUInteractiveManager& recognition = *SUInteractiveManager::Instance();
  const struct {
    const char* name;
    int allowed;
    bool checking, recorded, frozen;
  } cases[] = {
      {"allowed, nothing recognised", 1, false, false, false},
      {"allowed, 3D recognition on", 1, true, false, true},
      {"allowed, a 3D object held", 1, false, true, true},
      {"not allowed, 3D recognition on and an object held", 0, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VireSwitch::switchData().openRecognition3D = c.allowed;
    Recognition3DManager::checkRecon3D = c.checking;
    recognition.reset();
    if (c.recorded) recognition.list3DRecord[0] = true;
    coupling_->m_CouplingTimer = 5;
    for (int i = 0; i < Frames(1); ++i)
      Frame();
    EXPECT_EQ(coupling_->m_CouplingTimer, c.frozen ? 5 : 4)
        << (c.frozen ? "3D recognition freezes the coupling timer" : "the timer runs down 1 s in 1 s");
  }
  EXPECT_TRUE(LoggedStartingWith("m_allin3DSwitch is tracking ,so skip UpdateCoupling", LogType::Log));
}

// The run statistics count a request as a yaw re-localisation only when the yaw judge's ask started its
// attempt: not for another engine ask, the timer, or the retry of an ask refused for an upload in flight.
TEST_F(CouplingTimerTest, OnlyRequestsTheYawAskStartedCountAsYawRelocalisations) {
  const struct {
    const char* name;
    Reason ask;  // UNDEFINE: the timer runs out
    bool uploading;
    bool counted;
  } cases[] = {
      {"yaw out of bounds", Reason::YAW_OUTOFBOUNDARY, false, true},
      {"engine resumed", Reason::RESUME, false, false},
      {"timer", Reason::UNDEFINE, false, false},
      {"yaw ask refused, then retried", Reason::YAW_OUTOFBOUNDARY, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    coupling_->m_YawRequestTimes.clear();
    coupling_->m_CouplingTimer = c.ask == Reason::UNDEFINE ? 0.0f : 10.0f;
    SetUploading(c.uploading);
    if (c.ask != Reason::UNDEFINE) TrevaneDataProvider::SetSLAMAskVpsReason(c.ask);
    if (c.uploading) {
      Frame();
      SetUploading(false);
    }
    ASSERT_GT(FramesUntilRequest(), 0);
    if (c.counted) {
      ASSERT_EQ(coupling_->m_YawRequestTimes.size(), 1u) << "the yaw ask's request is a yaw re-localisation";
      EXPECT_EQ(coupling_->m_YawRequestTimes[0], engine_->clock().time())
          << "timed by the frame it was made in";
    } else {
      EXPECT_TRUE(coupling_->m_YawRequestTimes.empty()) << "no yaw re-localisation";
    }
  }
}

// An engine ask written after the gate took the previous one (here: from inside the handling, while the
// request condition logs the first ask) stays pending and is handled in the next frame.
TEST_F(CouplingTimerTest, AskWrittenWhileThePreviousIsHandledIsNotLost) {
  std::atomic<bool> wrote{false};
  const int id = platform::engine::EngineLog::Global().Subscribe(
      [&wrote](const std::string& m, const std::string&, LogType) {
        if (!wrote && m.rfind("CheckCouplingRequest: SLAM ask For QUOR Because of : SHAKE", 0) == 0) {
          wrote = true;
          TrevaneDataProvider::SetSLAMAskVpsReason(Reason::RESUME);
        }
      });
  TrevaneDataProvider::SetSLAMAskVpsReason(Reason::SHAKE);
  Frame();
  platform::engine::EngineLog::Global().Unsubscribe(id);
  ASSERT_TRUE(wrote);
  EXPECT_EQ(provider_->GetSlamAskVpsReason(), Reason::RESUME)
      << "an ask written between taking and handling the previous one must stay pending";
  Frame();
  EXPECT_TRUE(
      LoggedStartingWith("CheckCouplingRequest: SLAM ask For QUOR Because of : RESUME", LogType::Log));
  EXPECT_EQ(coupling_->m_RequestsStarted, 2) << "each ask starts its own attempt";
}

}  // namespace
}  // namespace session_test
