// The virtual-world camera component and the handset-angle checker in a scene: the post-localisation delay,
// show and hide together with the content roots, the refresh at the site-aligned pose while the session
// tracks, and the handset-angle check against the host's location service.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "foundation/VxApiProvider.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/Transform.h"
#include "platform/host/HostCallRecorder.h"
#include "platform/host/HostRegistry.h"
#include "platform/render/Camera.h"
#include "session/HandsetAngleVerticalPlacedChecker.h"
#include "session/VireSessionManager.h"
#include "tests/session/SessionFixture.h"
#include "ui/UIDeviceAngle.h"

namespace session_test {
namespace {

using platform::engine::Handle;
using platform::engine::ScreenOrientation;
using Virelia::Trevane::SlamSessionStatus;

class CameraComTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    auto cameraObject = SceneObject::Create("VireCamera");
    // The camera has to be added before the camera component, which takes the camera of its own
    // object at creation.
    camera_ = &cameraObject->AddComponent<platform::render::Camera>();
    com_ = &cameraObject->AddComponent<VireCameraCom>();
    virtualRoot_ = SceneObject::Create("VirtualWorldRoot");
    realRoot_ = SceneObject::Create("RealWorldRoot");
    ResourceManager::m_VitualWorldRoot = virtualRoot_;
    ResourceManager::m_RealWorldRoot = realRoot_;
  }

  // Camera object and both roots shown (true) or hidden.
  bool AllShown() const {
    return com_->gameObject().activeSelf() && virtualRoot_->activeSelf() && realRoot_->activeSelf();
  }
  // Not the opposite of AllShown: with one root left on and the rest off both return false, so a
  // half-switched scene fails either check.
  bool AllHidden() const {
    return !com_->gameObject().activeSelf() && !virtualRoot_->activeSelf() && !realRoot_->activeSelf();
  }

  platform::render::Camera* camera_ = nullptr;
  VireCameraCom* com_ = nullptr;
  Handle<SceneObject> virtualRoot_;
  Handle<SceneObject> realRoot_;
};

TEST_F(CameraComTest, PublishesItselfWithItsCamera) {
  EXPECT_EQ(VireCameraCom::Instance(), com_);
  EXPECT_EQ(com_->camera(), camera_) << "the camera of the same object is taken at creation";
  // The call tells whether the given value differs from the stored flag: with 1 stored, passing 1
  // gives false and passing 0 gives true.
  EXPECT_FALSE(com_->CheckCameraVerticalPlaced(1)) << "the vertical flag starts at 1";
  EXPECT_TRUE(com_->CheckCameraVerticalPlaced(0));
}

TEST_F(CameraComTest, DelayKeepsEverythingHiddenThenShows) {
  AddProvider();
  engine_->clock().SetSimulatedFrameTime(0.1);
  // With 0.1 s frames the first call leaves 0.05 s, the second uses up the rest but still hides,
  // and the third finds no delay left and shows.
  VireCameraCom::m_DelayTime = 0.15f;
  const platform::engine::Vector3 start = com_->transform().position();
  bool shown[3];
  for (bool& s : shown) {
    engine_->RunFrame();
    com_->SetCameraActiviteOrNot(true);
    com_->RefreshCamera();
    s = AllShown();
    if (!s) {
      EXPECT_TRUE(AllHidden()) << "during the delay the camera and both roots stay hidden";
    }
    // Tests the remaining delay rather than the shown state, because on the second call the delay
    // is already used up while everything is still hidden.
    if (VireCameraCom::m_DelayTime > 0.0f) {
      EXPECT_EQ(com_->transform().position(), start) << "no refresh during the delay";
      EXPECT_FALSE(camera_->hasCustomProjection()) << "no projection during the delay";
    }
  }
  EXPECT_FALSE(shown[0]);
  EXPECT_FALSE(shown[1]) << "0.15 s of 0.1 s frames hides two calls";
  EXPECT_TRUE(shown[2]) << "the third call shows the camera and both roots";
}

TEST_F(CameraComTest, MissingRootsAreSkipped) {
  // Empty handles stand for content that has no roots: the call must pass over them and still
  // switch the camera object itself, both off and on.
  ResourceManager::m_VitualWorldRoot = {};
  ResourceManager::m_RealWorldRoot = {};
  com_->SetCameraActiviteOrNot(false);
  EXPECT_FALSE(com_->gameObject().activeSelf());
  com_->SetCameraActiviteOrNot(true);
  EXPECT_TRUE(com_->gameObject().activeSelf());
}

// The background renderer's rule: shown and refreshed while the session tracks, hidden otherwise. Driven by
// the real SDK on the stand-in with a tracking loss; the camera lands on the ground-truth scene pose.
TEST_F(CameraComTest, OnOnlyWhileTrackingAtTheAlignedPose) {
  StartHost();
  AddProvider();
  engine_->screen().SetOrientation(ScreenOrientation::LandscapeLeft);
  // The offset equals the start of the walk, so scene coordinates stay small. The walk's end point
  // (351204, 3456790, 5.5) would become (-4, 5.5, -10): x and z are offset minus position, y is
  // the height.
  ResourceManager::m_PositionOffset.offset = {351200.0f, 3456780.0f};
  // With zero drift a single alignment holds for the whole walk. The loss lies inside the 2 s the
  // loop covers, so there are tracked frames before and after it.
  LoadEngineScenario(R"({"engine": {
    "trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0},
                   {"t": 3, "position": [351204, 3456790, 5.5], "yawDeg": 40}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "trackingLoss": [{"from": 0.51, "to": 1.01}]}})");
  OpenSession();
  Frame();
  VxStandinFrameTruth truth{};
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  // Plays the part of a cloud answer: the true pose is paired with the SLAM pose of the same
  // frame. Poses from two different frames would build the walked distance into the alignment and
  // shift every later position.
  VireConversion::calculateSlam2VpsTransform(
      provider_->GetSlamPose(),
      {{truth.utmPosition[0], truth.utmPosition[1], truth.utmPosition[2]},
       {truth.utmRotation[0], truth.utmRotation[1], truth.utmRotation[2], truth.utmRotation[3]}});
  int tracked = 0, lost = 0;
  while (truth.scenarioSeconds < 2.0) {
    Frame();
    ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
    const bool tracking = provider_->GetStatus() == SlamSessionStatus::Tracking;
    com_->SetCameraActiviteOrNot(tracking);
    if (tracking) com_->RefreshCamera();
    SCOPED_TRACE("t = " + std::to_string(truth.scenarioSeconds));
    if (truth.trackingState == 0) {
      ++tracked;
      EXPECT_TRUE(AllShown()) << "the virtual world is shown while tracking";
      const auto p = com_->transform().position();
      // The subtraction is done in double. A float near 3456780 has steps of 0.25, far too coarse
      // for a 1 mm tolerance.
      EXPECT_NEAR(p.x, 351200.0 - truth.utmPosition[0], 1e-3) << "the camera is at the aligned scene pose";
      EXPECT_NEAR(p.y, truth.utmPosition[2], 1e-3);
      EXPECT_NEAR(p.z, 3456780.0 - truth.utmPosition[1], 1e-3);
      EXPECT_FLOAT_EQ(camera_->nearClipPlane, 0.1f);
      EXPECT_FLOAT_EQ(camera_->farClipPlane, 2000.0f) << "the far plane of the build switches";
      EXPECT_TRUE(camera_->hasCustomProjection()) << "the engine's projection is applied";
    } else {
      ++lost;
      EXPECT_TRUE(AllHidden()) << "the virtual world is hidden while tracking is lost";
    }
  }
  // Without these two counts the test could pass with one of the branches never entered.
  EXPECT_GT(tracked, 0);
  EXPECT_GT(lost, 0) << "the walk covers a tracking loss";
}

class HandsetAngleTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    // The recorder is registered before the host starts, so it is in place for the calls that
    // follow.
    recorder_ = std::make_shared<platform::host::HostCallRecorder>();
    platform::host::HostRegistry::Instance().setRecorder(recorder_);
    StartHost();
    AddProvider();
    auto cameraObject = SceneObject::Create("VireCamera");
    cameraObject->AddComponent<platform::render::Camera>();
    // Needed although the tests aim at the checker: the host's angles are stored in this component
    // and read back from it.
    com_ = &cameraObject->AddComponent<VireCameraCom>();
    service_ = &SceneObject::Create("VxApi")->AddComponent<Virelia::VxApi::VxApiProvider>();
    Frame();  // the service publishes itself when it starts
    engine_->permissions().SetAuthorized(platform::engine::Permissions::FineLocation, true);
    service_->startVxSniffer();
    manager_ = &SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    checker_ = &SceneObject::Create("HandsetAngle")->AddComponent<HandsetAngleVerticalPlacedChecker>();
  }
  // The host calls of the handset-angle query (the bridge uses the record-returning form).
  std::vector<platform::host::HostCallRecord> HostChecks() const {
    return recorder_->callsOf("getHandsetAngleAndIsVerticalPlacedExt");
  }
  // The session is torn down first, then the recorder is taken out of the registry. The registry
  // is a singleton, so a recorder left there would go on collecting calls from later tests.
  void TearDown() override {
    SessionFixture::TearDown();
    platform::host::HostRegistry::Instance().setRecorder(nullptr);
  }

  std::shared_ptr<platform::host::HostCallRecorder> recorder_;

  VireCameraCom* com_ = nullptr;
  Virelia::VxApi::VxApiProvider* service_ = nullptr;
  VireSessionManager* manager_ = nullptr;
  HandsetAngleVerticalPlacedChecker* checker_ = nullptr;
};

TEST_F(HandsetAngleTest, ChecksOnlyWhileReadyAndTheServiceRuns) {
  struct Case {
    VireSessionStatus status;
    bool serviceRunning;  // false: stopped, as while the app is paused
    bool checks;
  };
  // Row order matters: the service is stopped in the sixth row, and the last row repeats Ready to
  // show that the queries resume after a restart.
  const Case cases[] = {
      {VireSessionStatus::None, true, false},        {VireSessionStatus::Ready, true, true},
      {VireSessionStatus::Tracking, true, false},    {VireSessionStatus::LostTracking, true, false},
      {VireSessionStatus::NotTracking, true, false}, {VireSessionStatus::Ready, false, false},
      {VireSessionStatus::Ready, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.status)) + (c.serviceRunning ? "" : ", service stopped"));
    // Starts the service only when no instance is running, so consecutive rows share one instance.
    if (c.serviceRunning && !service_->mSnifferInstance) service_->startVxSniffer();
    if (!c.serviceRunning) service_->stopVxSniffer();
    // The recorder keeps the calls of earlier rows, so each row is judged by the increase.
    const std::size_t before = HostChecks().size();
    manager_->setSessionStatus(c.status);
    EXPECT_NO_THROW(checker_->Update()) << "a stopped service is nothing to report every frame";
    EXPECT_EQ(HostChecks().size() - before, c.checks ? 1u : 0u)
        << "the host is asked only while the session is Ready and its service runs";
  }
}

TEST_F(HandsetAngleTest, StoresTheHostAnswerAndFeedsTheShownGuide) {
  manager_->setSessionStatus(VireSessionStatus::Ready);
  UIDeviceAngle* guide = UIDeviceAngle::Instance();
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(UIDeviceAngle::IsActive()) << "the guide is created hidden";
  checker_->Update();
  // The zero is telling: the answer's y angle is 90, so a guide that had been fed would read 90
  // here.
  EXPECT_EQ(guide->camera_x, 0.0f) << "a hidden guide is not handed angles";

  const auto calls = HostChecks();
  // An exact total, which also requires that the set-up itself made no angle query.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].args.back().asFloat(), 3.0f) << "the tolerance is 3 degrees";
  // The identity physics pose gives the sample (1, -0, 0): the device x axis along gravity, so the host
  // answers angles (0, 90, 90) and vertical placement (z within 3 degrees of 90).
  const auto& a = com_->GetHandSetAngle();
  EXPECT_NEAR(a[0], 0.0f, 1e-3f);
  EXPECT_NEAR(a[1], 90.0f, 1e-3f);
  EXPECT_NEAR(a[2], 90.0f, 1e-3f);
  EXPECT_FALSE(com_->CheckCameraVerticalPlaced(1)) << "the host's vertical flag is stored";

  guide->Show();
  checker_->Update();
  // The stored (0, 90, 90) becomes (90, 0 - 90, 90) = (90, -90, 90). The second Update is needed
  // because showing the guide does not hand it the angles of the earlier one.
  EXPECT_NEAR(guide->camera_x, 90.0f, 1e-3f) << "the guide gets (y, x - 90, z)";
  EXPECT_NEAR(guide->camera_y, -90.0f, 1e-3f);
  EXPECT_NEAR(guide->camera_z, 90.0f, 1e-3f);
}

}  // namespace
}  // namespace session_test
