// RGB-depth occlusion: the checker's range, the crop transforms, device support and the provider's
// per-frame work with the real pieces: the app scene on the tracking-engine stand-in filming a person,
// the segmentation stand-in and the occlusion stand-in "VazIza" loaded through the native loader.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../session/AppSceneFixture.h"
#include "foundation/PreferenceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "recognition/RgbOcclusionChecker.h"
#include "recognition/RgbOcclusionProvider.h"
#include "session/TrevaneSession.h"
#include "world/ResourceManager.h"

namespace {

using platform::engine::SceneObject;
using platform::engine::Vector3;
using Transform4 = RgbOcclusionProvider::Transform4;

void ExpectTransform(const Transform4& got, const Transform4& want) {
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(got[i], want[i]) << "component " << i;
}

TEST(RgbOcclusionCrop, CoverCropOfEachImageOnEachScreen) {
  const struct {
    const char* name;
    int screenWidth, screenHeight, width, height;
    Transform4 want;
  } cases[] = {
      // The colour frame turned upright on a tall phone: the sides are cut.
      {"colour 1080x1440 on 1080x2340", 1080, 2340, 1080, 1440, {664.0f / 1080, 208.0f / 1080, 1, 0}},
      // The image-size textures turned upright: an odd margin keeps its half pixel.
      {"image 480x640 on 1080x2340", 1080, 2340, 480, 640, {295.0f / 480, 92.5f / 480, 1, 0}},
      // Landscape on a wide screen: rows are cut.
      {"colour 1440x1080 on 2340x1080", 2340, 1080, 1440, 1080, {1, 0, 664.0f / 1080, 208.0f / 1080}},
      {"same aspect", 1440, 1080, 1440, 1080, {1, 0, 1, 0}},
      {"image 640x480 on 1920x1080", 1920, 1080, 640, 480, {1, 0, 360.0f / 480, 60.0f / 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float aspect = static_cast<float>(c.screenWidth) / static_cast<float>(c.screenHeight);
    ExpectTransform(RgbOcclusionProvider::CropTransform(aspect, c.width, c.height), c.want);
  }
}

TEST(RgbOcclusionSupport, TerminalTypesWithADepthCamera) {
  const struct {
    const char* type;
    bool supported;
  } cases[] = {{"QRB-AL00", true}, {"VSS-WTZ10", true}, {"xxWTZ", true}, {"VSS-AL00", false},
               {"", false},        {"qrb-al00", false}, {"WT-Z", false}};
  for (const auto& c : cases)
    EXPECT_EQ(RgbOcclusionProvider::SupportsTerminalType(c.type), c.supported) << c.type;
}

}  // namespace

namespace session_test {
namespace {

class RgbOcclusionTest : public AppSceneFixture {
 protected:
  // The phone 1.5 m above the ground, looking north at a person 4 m ahead.
  static constexpr const char* kEngine = R"({"engine": {
    "trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0}],
    "scene": {"groundZ": 4.0,
              "people": [{"position": [351200, 3456784], "radius": 0.4, "height": 1.8}]}}})";

  void TearDown() override { AppSceneFixture::TearDown(); }

  // The app on a phone of that terminal type, running for a second (the model files are copied by then).
  void StartOn(const std::string& terminalType) {
    StartApp(HostWith(R"("environment": {"terminalType": ")" + terminalType + R"("})"), kEngine);
    RunFor(1.0);
    provider_ = RgbOcclusionProvider::Instance();
  }
  // Occlusion by hand (no checker keeps it running).
  void StartByHand() {
    PreferenceManager::m_autoCheckRgbOcclusion = false;
    provider_->StartCheckRGBOcclusion();
  }
  platform::render::Material& Mat() { return *EnableDepthMapAndBlit::instance()->mat; }
  bool DepthOption() { return Virelia::Trevane::TrevaneSession::Instance()->Config->EnableDepth; }

  RgbOcclusionProvider* provider_ = nullptr;
};

TEST_F(RgbOcclusionTest, UnsupportedDeviceSwitchesDepthOnButNeverProcesses) {
  StartOn("VSS-AL00");
  EXPECT_FALSE(RgbOcclusionProvider::supportOcc);
  EXPECT_TRUE(LoggedStartingWith("RgbOcclusionProvider current terminalType: VSS-AL00", LogType::Log));
  StartByHand();
  EXPECT_TRUE(PreferenceManager::checkRgbOcclusionConfig) << "the preference is set";
  EXPECT_TRUE(DepthOption()) << "the start switches depth on anyway";
  RunFor(0.3);
  EXPECT_FALSE(provider_->rgbOcclusionStarted) << "the first update ends processing on this device";
  EXPECT_FALSE(EnableDepthMapAndBlit::ready) << "and nothing is composited";
  EXPECT_EQ(provider_->RGBOcclusion, nullptr) << "no native instance is made";
  EXPECT_FALSE(provider_->blur_tex);
}

TEST_F(RgbOcclusionTest, SupportedDeviceHandsTheLibraryOutputsToThePostProcess) {
  StartOn("QRB-AL00");
  ASSERT_TRUE(RgbOcclusionProvider::supportOcc);
  VireLog::m_testLogSwitch = true;
  StartByHand();
  RunFor(0.3);
  ASSERT_NE(provider_->RGBOcclusion, nullptr) << "the first processed frame makes the native instance";
  EXPECT_EQ(provider_->m_RGBOcclusionInitFlag, 1);
  EXPECT_EQ(provider_->RgbOccRet, 0);
  EXPECT_TRUE(EnableDepthMapAndBlit::ready) << "a successful frame makes the result ready";
  EXPECT_TRUE(LoggedStartingWith(
      "RGBOcclusionInit Successfully: cloudPointType: TOF_POINT depthRangeType: SCENE_MODE", LogType::Log));
  EXPECT_EQ(provider_->buffLength, 640 * 480 * 2);

  EXPECT_EQ(Mat().GetTexture("_DilateDepthTex"), provider_->dilated_depth_tex);
  EXPECT_EQ(Mat().GetTexture("_BlurTex"), provider_->blur_tex);
  EXPECT_EQ(Mat().GetTexture("_Blur15Tex"), provider_->blur15_tex);
  EXPECT_EQ(Mat().GetTexture("_CameraTex"), provider_->color_HD_tex);
  EXPECT_FLOAT_EQ(Mat().GetFloat("_Ratio"), 2000.0f / 10.0f) << "far plane over the provider's divisor";
  // The person stands 4 m ahead in the middle of the frame; the sky above has no depth.
  const auto& depth = provider_->dilated_depth_tex->pixels();
  const float centre = depth.Read(320, 240)[0];
  EXPECT_NEAR(centre, 0.4f, 0.05f) << "depth in tens of metres";
  const auto& mask = provider_->blur_tex->pixels();
  EXPECT_GT(mask.Read(320, 240)[0], 0.9f) << "the person's mask";
  EXPECT_LT(mask.Read(20, 240)[0], 0.1f) << "no person at the side";

  provider_->StopCheckRGBOcclusion();
  EXPECT_FALSE(PreferenceManager::checkRgbOcclusionConfig);
  EXPECT_FALSE(DepthOption()) << "the stop switches depth off";
  EXPECT_EQ(provider_->RGBOcclusion, nullptr) << "and releases the instance";
  EXPECT_FALSE(provider_->dilated_depth_tex);
  EXPECT_TRUE(RgbOcclusionProvider::Active()) << "started once, active for the rest of the run";
}

TEST_F(RgbOcclusionTest, DebugActionsSkipProcessingOrCompositing) {
  StartOn("QRB-AL00");
  PreferenceManager::m_OcclusionAction = 1;
  StartByHand();
  RunFor(0.3);
  EXPECT_EQ(provider_->RGBOcclusion, nullptr) << "action 1: no native processing";
  EXPECT_EQ(provider_->RgbOccRet, -1);
  EXPECT_FALSE(EnableDepthMapAndBlit::ready) << "action 1 with no stored result: nothing to composite";

  PreferenceManager::m_OcclusionAction = 2;
  RunFor(0.3);
  // The person mask comes from the segmentation runner: on a loaded machine it may take a few frames more.
  for (int i = 0; i < 2000 && provider_->RgbOccRet != 0; ++i) {
    AppFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_NE(provider_->RGBOcclusion, nullptr) << "action 2 processes";
  EXPECT_EQ(provider_->RgbOccRet, 0);
  EXPECT_FALSE(EnableDepthMapAndBlit::ready) << "action 2 never composites";

  PreferenceManager::m_OcclusionAction = 0;
  AppFrame();
  EXPECT_TRUE(EnableDepthMapAndBlit::ready);
  PreferenceManager::m_OcclusionAction = 1;
  RunFor(0.3);
  EXPECT_TRUE(EnableDepthMapAndBlit::ready) << "action 1 follows the last stored result";
}

// A stop destroys the textures; a frame after the restart that skips processing must not composite the
// result of before the stop.
TEST_F(RgbOcclusionTest, RestartDoesNotReuseTheResultOfDestroyedTextures) {
  StartOn("QRB-AL00");
  StartByHand();
  // The person mask comes from the segmentation runner: on a loaded machine it may take a few frames more.
  const auto untilReady = [this] {
    for (int i = 0; i < 2000 && !EnableDepthMapAndBlit::ready; ++i) {
      AppFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return EnableDepthMapAndBlit::ready;
  };
  RunFor(0.3);
  ASSERT_TRUE(untilReady());
  provider_->StopCheckRGBOcclusion();
  provider_->StartCheckRGBOcclusion();
  EXPECT_EQ(provider_->RgbOccRet, -1) << "the start forgets the last result";
  PreferenceManager::m_OcclusionAction = 1;
  RunFor(0.3);
  EXPECT_FALSE(EnableDepthMapAndBlit::ready) << "no result was obtained with the textures that live now";
  PreferenceManager::m_OcclusionAction = 0;
  RunFor(0.3);
  EXPECT_TRUE(untilReady()) << "a fresh result composites again";
}

// Checkers near and far: occlusion runs while one reports in range and stops at the end of the first frame
// in which none does.
TEST_F(RgbOcclusionTest, CheckersStartAndStopOcclusion) {
  StartOn("QRB-AL00");
  SceneObject* viewer = ResourceManager::m_VireCamera.get();
  ASSERT_NE(viewer, nullptr);
  auto near = SceneObject::Create("near");
  auto far = SceneObject::Create("far");
  RgbOcclusionChecker& nearChecker = near->AddComponent<RgbOcclusionChecker>();
  far->AddComponent<RgbOcclusionChecker>();
  const auto place = [&] {
    near->transform().SetPosition(viewer->transform().position() + Vector3(3, 0, 0));
    far->transform().SetPosition(viewer->transform().position() + Vector3(0, 0, 30));
  };
  for (int i = 0; i < 10; ++i) {
    Manager().setSessionStatus(VireSessionStatus::Tracking);
    place();
    AppFrame();
  }
  EXPECT_TRUE(PreferenceManager::checkRgbOcclusionConfig) << "the near checker starts occlusion";
  EXPECT_TRUE(provider_->rgbOcclusionStarted);
  nearChecker.range = 2;  // now out of range as well
  Manager().setSessionStatus(VireSessionStatus::Tracking);
  place();
  AppFrame();
  EXPECT_FALSE(PreferenceManager::checkRgbOcclusionConfig)
      << "stopped at the end of the frame without a report";
  EXPECT_FALSE(provider_->rgbOcclusionStarted);
  EXPECT_FALSE(DepthOption());
}

}  // namespace
}  // namespace session_test

namespace {

// The checker measures the full 3D distance and counts only a distance below its range.
TEST(RgbOcclusionCheckerRange, StrictlyNearerThanTheRange) {
  AppStatics::ResetAll();
  {
    platform::engine::Engine engine;
    auto camera = SceneObject::Create("VireCamera");
    ResourceManager::m_VireCamera = platform::engine::Handle<SceneObject>(camera.get());
    auto content = SceneObject::Create("content");
    RgbOcclusionChecker& checker = content->AddComponent<RgbOcclusionChecker>();
    std::vector<bool> reports;
    RgbOcclusionChecker::callback = [&](bool inRange) { reports.push_back(inRange); };
    const struct {
      Vector3 offset;
      bool inRange;
    } cases[] = {{{9.99f, 0, 0}, true},
                 {{10, 0, 0}, false},
                 {{0, 6, 8}, false},
                 {{0, 6, 7.99f}, true},
                 {{6, 0, 7.99f}, true}};
    for (const auto& c : cases) {
      camera->transform().SetPosition(Vector3(100, 2, 50) + c.offset);
      content->transform().SetPosition({100, 2, 50});
      reports.clear();
      checker.Update();
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0], c.inRange) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }
    ResourceManager::m_VireCamera = {};
    reports.clear();
    checker.Update();
    EXPECT_TRUE(reports.empty()) << "no report without the virtual-world camera";
  }
  AppStatics::ResetAll();
}

}  // namespace
