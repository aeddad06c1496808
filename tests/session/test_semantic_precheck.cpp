// The semantic pre-check and the segmentation runner against the segmentation stand-in (loaded as a
// shared library): shares on flat grey, a crowd and a facade delivered on the main thread with the
// JPEG and mask owned by the result; a check without an HD frame fails (ret -1); a second start
// while one runs is refused; the runner's rotation and buffer-size rules.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "session/AppStatics.h"
#include "session/QUORSemanticProvider.h"
#include "session/VireSessionManager.h"
#include "session/VxSegPluginProvider.h"
#include "tests/common/SyntheticFrames.h"
#include "tests/session/HdFrameFixture.h"

namespace {

using vessa::test::FlatFrame;
using vessa::test::RenderShot;
using vessa::test::Shot;

class SemanticPrecheckTest : public HdFrameFixture {
 protected:
  void SetUp() override {
    HdFrameFixture::SetUp();
    const auto models = folder_ / "SemanticSegmentation/Model";
    std::filesystem::create_directories(models);
    std::ofstream(models / "mc_seg_model.om") << "multi-class";
    std::ofstream(models / "pc_seg_model.om") << "person";
    QUORSemanticProvider::hdFrameSource = [this] { return frame_; };
  }
  struct Answer {
    int calls = 0, ret = -100, ret2 = -100;
    QUORSemanticAPI::OutputSegResult result;
  };
  QUORSemanticProvider::Handler Into(Answer& a) {
    return [&a](int ret, int ret2, const QUORSemanticAPI::OutputSegResult& r) {
      ++a.calls;
      a.ret = ret;
      a.ret2 = ret2;
      a.result = r;
    };
  }
  // Frames until the check is delivered (bounded).
  void RunUntil(const Answer& a) {
    for (int i = 0; i < 2000 && a.calls == 0; ++i) {
      engine_->RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(SemanticPrecheckTest, SharesOfGreyCrowdAndFacade) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
    double minPeople, maxPeople, minBuilding, minGray, minEdge;
  };
  const Case cases[] = {
      {"flat grey", FlatFrame(128), 0, 0, 0, 0.99, 0},
      {"crowd", RenderShot(Shot::Crowd), 0.5, 1, 0, 0, 0},
      {"facade", RenderShot(Shot::Facade), 0, 0, 0.6, 0, 0.02},
  };
  auto* provider = QUORSemanticProvider::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFrame(c.frame);
    Answer a;
    provider->StartQUORSemanticSeg(Into(a));
    frame_.reset();  // the cache may drop its entry at once; the check works on its own copy
    RunUntil(a);
    ASSERT_EQ(a.calls, 1) << "the handler is called once, on the main thread";
    EXPECT_EQ(a.ret, 0) << "segmentation succeeded";
    EXPECT_EQ(a.ret2, 0) << "side judgement succeeded";
    EXPECT_GE(a.result.nPeopleRatio, c.minPeople);
    EXPECT_LE(a.result.nPeopleRatio, c.maxPeople);
    EXPECT_GE(a.result.nBuildingRatio, c.minBuilding);
    EXPECT_GE(a.result.grayRatio, c.minGray);
    EXPECT_GE(a.result.nEdgeRatio, c.minEdge);
    EXPECT_EQ(a.result.outMaskBytes.size(), static_cast<size_t>(kW) * kH) << "the result owns the mask";
    ASSERT_GT(a.result.outImgBytes.size(), 2u) << "the result owns the JPEG";
    EXPECT_EQ(a.result.outImgBytes[0], 0xFF);
    EXPECT_EQ(static_cast<size_t>(a.result.dataLength), a.result.outImgBytes.size());
    EXPECT_FALSE(provider->running()) << "the worker ends at delivery";
  }
}

TEST_F(SemanticPrecheckTest, NoHdFrameDeliversAFailureNotThePreviousResult) {
  auto* provider = QUORSemanticProvider::Instance();
  UseFrame(RenderShot(Shot::Crowd));
  Answer first;
  provider->StartQUORSemanticSeg(Into(first));
  RunUntil(first);
  ASSERT_EQ(first.ret, 0);
  frame_.reset();
  Answer second;
  provider->StartQUORSemanticSeg(Into(second));
  RunUntil(second);
  ASSERT_EQ(second.calls, 1) << "a check without a frame is still answered";
  EXPECT_EQ(second.ret, -1) << "and it fails";
}

TEST_F(SemanticPrecheckTest, SecondStartWhileRunningIsRefused) {
  auto* provider = QUORSemanticProvider::Instance();
  UseFrame(RenderShot(Shot::Facade));
  Answer first, second;
  provider->StartQUORSemanticSeg(Into(first));
  provider->StartQUORSemanticSeg(Into(second));
  RunUntil(first);
  for (int i = 0; i < 5; ++i)
    engine_->RunFrame();
  EXPECT_EQ(first.calls, 1) << "the first check's handler is called once";
  EXPECT_EQ(second.calls, 0) << "a refused check's handler is never called";
}

TEST_F(SemanticPrecheckTest, RunnerRotationBufferSizeAndOneModel) {
  using platform::engine::ScreenOrientation;
  EXPECT_EQ(VxSegPluginProvider::Rotation(ScreenOrientation::Portrait), 90);
  EXPECT_EQ(VxSegPluginProvider::Rotation(ScreenOrientation::LandscapeRight), 180);
  EXPECT_EQ(VxSegPluginProvider::Rotation(ScreenOrientation::PortraitUpsideDown), 270);
  EXPECT_EQ(VxSegPluginProvider::Rotation(ScreenOrientation::LandscapeLeft), 0);
  EXPECT_EQ(VxSegPluginProvider::DataBuffSize(5, 3), 22) << "width * height * 1.5, truncated";
  auto* runner = VxSegPluginProvider::Instance();
  EXPECT_FALSE(runner->RunFlag());
  const std::vector<uint8_t> frame = RenderShot(Shot::Crowd);
  int status = -100;
  uint8_t centre = 0;
  runner->RunSegModelForQUOR(frame.data(), kW, kH, [&](int s, const uint8_t* mask, int w, int h) {
    status = s;
    if (mask) centre = mask[static_cast<size_t>(w) * (h / 2) + w / 2];
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(runner->RunFlag()) << "the first run creates the model";
  EXPECT_EQ(centre, platform::native::kSegLabelPerson);
  runner->RunSegModelForQUOR(frame.data(), kW, kH, nullptr);
  EXPECT_TRUE(runner->RunFlag());
  runner->StopSegModel();
  EXPECT_FALSE(runner->RunFlag());
}

// Model files copied after the first run: the run without them fails and leaves the model uncreated, so a
// later run creates it and segments.
TEST_F(SemanticPrecheckTest, AModelMissingAtTheFirstRunIsCreatedOnceItsFilesArePresent) {
  const auto models = folder_ / "SemanticSegmentation/Model";
  const auto kept = folder_ / "kept";
  std::filesystem::rename(models, kept);
  auto* runner = VxSegPluginProvider::Instance();
  const std::vector<uint8_t> frame = RenderShot(Shot::Crowd);
  int status = 0;
  const auto record = [&status](int s, const uint8_t*, int, int) { status = s; };
  runner->RunSegModelForQUOR(frame.data(), kW, kH, record);
  EXPECT_LT(status, 0) << "no model files, no segmentation";
  EXPECT_FALSE(runner->RunFlag()) << "a failed creation is not counted as a model";

  std::filesystem::rename(kept, models);
  runner->RunSegModelForQUOR(frame.data(), kW, kH, record);
  EXPECT_EQ(status, 0) << "the files are there now: the model is created and segments";
  EXPECT_TRUE(runner->RunFlag());
}

}  // namespace
