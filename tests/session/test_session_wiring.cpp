// The session manager hooks the content, recognition, occlusion and debug components in when it is created,
// the session driver stops occlusion and resets recognition at pause, and the background renderer hands
// the SLAM pose to an open panorama.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "AppSceneFixture.h"
#include "foundation/StaticEventCall.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "recognition/DetectCameraCom.h"
#include "recognition/DetectManager.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/RgbOcclusionChecker.h"
#include "recognition/RgbOcclusionProvider.h"
#include "ui/FPSCounter.h"
#include "world/ClickMethodControl.h"
#include "world/DangerAreaChecker.h"
#include "world/ObjectVisibleControl.h"
#include "world/PanoramaControl.h"
#include "world/YawJudgerVisibleControl.h"

namespace session_test {
namespace {

// Runs the app through the shared fixture and then calls the components' static hooks directly, as
// the components themselves would, reading the effect from static flags, singletons, the log and
// the host's messages. Hooks and flags are static, so they outlive the app of one test; they are
// cleared after the base set-up, before a test body loads or starts the app, and again once the
// base tear-down is done. Tests that need a switch, preference or flag at a certain value set it
// before the call that reads it.
class SessionWiringTest : public AppSceneFixture {
 protected:
  void SetUp() override {
    AppSceneFixture::SetUp();
    ResetSeams();
  }
  // The base tear-down goes first so that whatever it still writes to the hooks or flags is
  // cleared too, and no callback of this run is left for the next test.
  void TearDown() override {
    AppSceneFixture::TearDown();
    ResetSeams();
  }
  // Cleared so that what the tests see was set by this run's manager.
  static void ResetSeams() {
    RgbOcclusionChecker::callback = nullptr;
    ObjectVisibleControl::callback = nullptr;
    YawJudgerVisibleControl::callback = nullptr;
    DangerAreaChecker::callback = nullptr;
    // Pausing the app does not lower this flag, as the pause test shows, so it has to be lowered
    // by hand between tests.
    RgbOcclusionProvider::m_active = false;
    RgbOcclusionProvider::checkRgbOcclusionInRange = false;
    DetectManager::m_active = false;
    ClickMethodControl::lastMethod.clear();
    ClickMethodControl::lastArgs.clear();
    PanoramaControl::isActive = false;
  }

  // A file that does not exist reads as an empty string, because nothing is copied from a stream
  // that failed to open. A search for expected text then fails as it should, while a check that
  // some text is absent passes.
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SessionWiringTest, CreationRegistersTheComponentCallbacks) {
  VireSwitch::switchData().showFps = 1;
  StartApp(HostWith(""), "");
  // ASSERT rather than EXPECT: the hooks are called further down, and an empty one cannot be
  // called.
  ASSERT_TRUE(RgbOcclusionChecker::callback) << "the manager hooks the occlusion checkers in at creation";
  ASSERT_TRUE(ObjectVisibleControl::callback) << "the manager hooks the region markers in at creation";
  ASSERT_TRUE(YawJudgerVisibleControl::callback) << "the manager hooks the yaw markers in at creation";
  ASSERT_TRUE(DangerAreaChecker::callback) << "the manager hooks the danger checkers in at creation";
  EXPECT_NE(Manager().gameObject().GetComponent<::FPSCounter>(), nullptr)
      << "showFps 1 adds the frame-rate label to the manager's object";

  // The out-of-range report goes first, while no region has been named: it has to start
  // recognition without passing "north" on. The in-range report after it then accounts for the
  // name and the positive sample by itself.
  ObjectVisibleControl::callback(false, "north");
  EXPECT_TRUE(DetectManager::Active()) << "any region report starts recognition";
  EXPECT_EQ(DetectManager::Instance()->nameNow, "") << "an out-of-range report names no region";
  EXPECT_FALSE(DetectManager::Instance()->startDetect) << "an out-of-range report is no positive sample";
  ObjectVisibleControl::callback(true, "north");
  EXPECT_EQ(DetectManager::Instance()->nameNow, "north") << "an in-range report names the region";
  EXPECT_TRUE(DetectManager::Instance()->startDetect) << "an in-range report makes the next sample positive";

  // The clicked object is null here, so the method and its arguments alone must get through to
  // both the dispatcher and the log.
  StaticEventCall::OnClickCall("OpenPicture", "a.jpg", nullptr);
  EXPECT_EQ(ClickMethodControl::lastMethod, "OpenPicture") << "the click relay reaches the dispatcher";
  EXPECT_EQ(ClickMethodControl::lastArgs, "a.jpg");
  EXPECT_TRUE(
      LoggedStartingWith("StaticEventCall.OnClickCall method: OpenPicture args: a.jpg", LogType::Log));

  DangerAreaChecker::callback(true);
  EXPECT_TRUE(LoggedStartingWith("VireSession Manager DangerAreaChecker.callback: True", LogType::Log))
      << "a danger report reaches the manager's danger handler";
  // The log line is expected as soon as the callback returns, but the host message only after some
  // frames. Exactly one message means that those frames do not repeat the alert.
  RunFor(0.1);
  EXPECT_EQ(host_->MessagesOf("alertDangerous").size(), 1u) << "entering a danger area raises the alert";

  YawJudgerVisibleControl::callback();  // without a yaw judger in the scene it does nothing
}

TEST_F(SessionWiringTest, TheArSceneHasASwitchedOffDetectionCamera) {
  LoadApp(HostWith(""), "");
  DetectCameraCom* detect = DetectCameraCom::Instance();
  ASSERT_NE(detect, nullptr) << "the AR scene carries the detection camera";
  EXPECT_EQ(detect->gameObject().name(), "DetectCamera");
  EXPECT_FALSE(detect->gameObject().activeSelf())
      << "it is off until the phone is inside a recognition region";
  auto* camera = DetectCameraCom::detectCamera.get();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera, detect->GetComponent<platform::render::Camera>());
  EXPECT_FLOAT_EQ(camera->farClipPlane, VireSwitch::switchData().farClippingPlane);
  // Equality, not a bit test: the mask must hold this one layer and no other. For a layer 8, say,
  // it would have to be exactly 256.
  EXPECT_EQ(camera->cullingMask, 1 << TrevaneScenes::kDetectEffectLayer)
      << "it draws the recognition effects";
}

TEST_F(SessionWiringTest, FrameRateLabelOnlyWithTheSwitch) {
  LoadApp(HostWith(""), "");
  EXPECT_EQ(Manager().gameObject().GetComponent<::FPSCounter>(), nullptr) << "showFps 0 adds no label";
}

// The first row meets every condition and each later row changes one input. Being configured
// already blocks just the start; an out-of-range report, auto-check off or a status other than
// Tracking blocks the in-range flag as well.
TEST_F(SessionWiringTest, OcclusionStartsOnlyWhileTrackingInRangeAndNotConfigured) {
  LoadApp(HostWith(""), "");
  const struct {
    VireSessionStatus status;
    bool autoCheck, configured, inRange;
    bool expectInRangeFlag, expectStarted;
  } cases[] = {
      {VireSessionStatus::Tracking, true, false, true, true, true},
      {VireSessionStatus::Tracking, true, true, true, true, false},
      {VireSessionStatus::Tracking, true, false, false, false, false},
      {VireSessionStatus::Tracking, false, false, true, false, false},
      {VireSessionStatus::Ready, true, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    // Lowered for each row, since the first row leaves both flags raised and the second would then
    // seem to have started occlusion.
    RgbOcclusionProvider::m_active = false;
    RgbOcclusionProvider::checkRgbOcclusionInRange = false;
    Manager().setSessionStatus(c.status);
    PreferenceManager::m_autoCheckRgbOcclusion = c.autoCheck;
    PreferenceManager::checkRgbOcclusionConfig = c.configured;
    RgbOcclusionChecker::callback(c.inRange);
    EXPECT_EQ(RgbOcclusionProvider::checkRgbOcclusionInRange, c.expectInRangeFlag)
        << "the in-range flag is set only on an in-range report while Tracking with auto-check on";
    EXPECT_EQ(RgbOcclusionProvider::Active(), c.expectStarted)
        << "occlusion starts only when it is not configured already";
  }
}

TEST_F(SessionWiringTest, PauseStopsOcclusionAndResetsRecognition) {
  StartApp(HostWith(""), "");
  RunFor(0.5);
  RgbOcclusionProvider::Instance()->StartCheckRGBOcclusion();
  DetectManager& detect = *DetectManager::Instance();
  // Each value set from here to the pause is the opposite of what is expected after it, so a
  // default cannot pass for a reset. The region is named so that the reset can be seen to keep it.
  detect.Check(true, "north");
  detect.getRegionFromDic = true;
  detect.SystemCleared = false;
  Recognition2DManager::checkRecon2D = true;
  Recognition3DManager::checkRecon3D = true;
  // The checks follow without running a frame, so the pause has to do its work within this call.
  Background();
  EXPECT_FALSE(PreferenceManager::checkRgbOcclusionConfig) << "pausing the app stops occlusion";
  EXPECT_FALSE(RgbOcclusionProvider::Instance()->rgbOcclusionStarted) << "pausing the app stops occlusion";
  EXPECT_TRUE(RgbOcclusionProvider::Active()) << "occlusion counts as started once for the rest of the run";
  EXPECT_FALSE(Recognition2DManager::checkRecon2D) << "pausing the app switches 2D detection off";
  EXPECT_FALSE(Recognition3DManager::checkRecon3D) << "pausing the app switches 3D recognition off";
  EXPECT_FALSE(detect.getRegionFromDic) << "the region record is read again after a pause";
  EXPECT_TRUE(detect.SystemCleared) << "pausing the app resets recognition";
  EXPECT_EQ(detect.nameNow, "north") << "the reset keeps the current region's name";
  Foreground();
}

TEST_F(SessionWiringTest, OpenPanoramaFollowsTheSlamPose) {
  StartApp(HostWith(""), R"({"engine": {
    "trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0},
                   {"t": 3, "position": [351204, 3456790, 5.5], "yawDeg": 40}]}})");
  RunFor(0.5);
  // Raising the flag stands in for opening a panorama, so no picture is needed. The single frame
  // after it hands over the pose, and both rotations are read before another frame can move the
  // phone on.
  PanoramaControl::isActive = true;
  AppFrame();
  auto* renderer = SceneObject::Find("ARCamera")->GetComponent<OrvaneARSDK::VireBackgroundRender>();
  ASSERT_NE(renderer, nullptr);
  const auto& slam = renderer->slamPose();
  ASSERT_NE(slam.position.z, 0.0f) << "the engine's trajectory places the camera away from the origin";
  ASSERT_TRUE(PanoramaControl::Instance()->m_Camera) << "the viewer's template holds its camera";
  // The roll is the right-hand factor, which turns the camera about its own forward axis; on the
  // left it would turn about the world's.
  const auto expected = slam.rotation * platform::engine::Quaternion::AngleAxis(
                                            PanoramaControl::RollFor(engine_->screen().currentOrientation()),
                                            platform::engine::Vector3::forward());
  const auto turned = PanoramaControl::Instance()->m_Camera->transform().rotation();
  // A quaternion and its negative are the same rotation, hence the absolute value. The dot product
  // is the cosine of half the angle between the two, so 0.9999 allows about 1.6 degrees.
  EXPECT_GT(std::abs(platform::engine::Quaternion::Dot(turned, expected)), 0.9999f)
      << "the panorama camera is turned to this frame's SLAM pose, rolled for the screen";

  // The roll about the camera's own forward axis follows the screen orientation (SLAM is tracking here).
  using platform::engine::ScreenOrientation;
  const std::pair<ScreenOrientation, float> rolls[] = {{ScreenOrientation::Portrait, 90.0f},
                                                       {ScreenOrientation::PortraitUpsideDown, 90.0f},
                                                       {ScreenOrientation::LandscapeLeft, 0.0f},
                                                       {ScreenOrientation::LandscapeRight, 180.0f}};
  OrvaneARSDK::Pose pose;
  // Pitch and yaw are both non-zero because with an identity pose the two orders of multiplication
  // would give the same result and a wrong one would go unnoticed.
  pose.rotation = platform::engine::Quaternion::Euler(8.0f, 40.0f, 0.0f);
  for (const auto& [orientation, roll] : rolls) {
    engine_->screen().SetOrientation(orientation);
    // Called directly with no frame in between, so the renderer cannot replace this pose with the
    // engine's before the check. At LandscapeLeft the roll is 0 and the camera must take the
    // pose's rotation unchanged.
    PanoramaControl::Instance()->refreshPanorama(pose);
    const auto rolled =
        pose.rotation * platform::engine::Quaternion::AngleAxis(roll, platform::engine::Vector3::forward());
    EXPECT_GT(std::abs(platform::engine::Quaternion::Dot(
                  PanoramaControl::Instance()->m_Camera->transform().rotation(), rolled)),
              0.9999f)
        << "orientation " << static_cast<int>(orientation) << " rolls the panorama camera by " << roll;
  }
}

TEST_F(SessionWiringTest, LogLinesAreWrittenToTheFileOfTheirType) {
  LoadApp(HostWith(""), "");
  const auto folder = engine_->resources().persistentDataPath();
  platform::engine::EngineLog::Global().LogError("wiring error line");
  platform::engine::EngineLog::Global().LogWarning("wiring warning line");
  // Read straight after logging, so the entry must have reached the file by the time the log call
  // returns.
  const std::string errors = ReadFile(folder / "error.txt");
  EXPECT_NE(errors.find(") ==> wiring error line\ntrace ==>"), std::string::npos)
      << "an error line is appended to error.txt as one entry";
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test on the file's first entry.
  EXPECT_EQ(errors.rfind("log (", 0), 0u) << "entries start with the time stamp";
  for (const char* file : {"error.txt", "log.txt", "exception.txt", "assert.txt"})
    EXPECT_EQ(ReadFile(folder / file).find("wiring warning line"), std::string::npos)
        << "warnings are not written (" << file << ")";
}

}  // namespace
}  // namespace session_test
