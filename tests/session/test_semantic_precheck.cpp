// The semantic pre-check and the segmentation runner against the segmentation stand-in (loaded as a
// shared library): shares on flat grey, a crowd and a facade delivered on the main thread with the
// JPEG and mask owned by the result; a check without an HD frame fails (ret -1); a second start
// while one runs is refused; the runner's rotation and buffer-size rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "session/QUORSemanticProvider.h"
#include "session/VireSessionManager.h"
#include "session/VxSegPluginProvider.h"
#include "tests/common/SyntheticFrames.h"
#include "tests/session/HdFrameFixture.h"
#include "ui/AppStatics.h"

namespace {

using vessa::test::FlatFrame;
using vessa::test::RenderShot;
using vessa::test::Shot;

// Runs the semantic check from start to delivery, and the segmentation runner below it by direct
// calls. A test puts a frame into frame_, starts the check with a handler that records into an
// Answer, and runs engine frames until the answer arrives. The provider and the runner are single
// shared instances, so a check has to be delivered before the next can start, and a created model
// stays until it is stopped. Separate tests cover the numeric values passed to the segmentation
// library and the recovery from absent model files.
class SemanticPrecheckTest : public HdFrameFixture {
 protected:
  void SetUp() override {
    HdFrameFixture::SetUp();
    const auto models = folder_ / "SemanticSegmentation/Model";
    std::filesystem::create_directories(models);
    // The contents are only placeholder text; what the tests depend on is that files with these
    // names are present in the model folder. One test below moves the folder away to make the
    // first run fail.
    std::ofstream(models / "mc_seg_model.om") << "multi-class";
    std::ofstream(models / "pc_seg_model.om") << "person";
    // The source reads frame_ at the time of each call, not now. A test can therefore swap the
    // frame with UseFrame, or reset it so that the next check finds none.
    QUORSemanticProvider::hdFrameSource = [this] { return frame_; };
  }
  struct Answer {
    // The start value -100 differs from the results expected in these tests, 0 and -1, so an
    // answer that was never delivered cannot be mistaken for either.
    int calls = 0, ret = -100, ret2 = -100;
    QUORSemanticAPI::OutputSegResult result;
  };
  // The handler keeps a reference to the Answer, which must therefore outlive the check. The
  // result is copied into it, so the tests can read the image and mask after the handler has
  // returned.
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
  // The bounds are shares from 0 to 1. A minimum of 0 asks nothing of that share, while a maximum
  // of 0 people, as for the grey frame and the facade, demands exactly none. The grey share is
  // 0.99 and not 1, which leaves room for a few odd pixels.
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
    // The mask has one byte per pixel. The cast comes before the multiplication, so the product is
    // computed as size_t.
    EXPECT_EQ(a.result.outMaskBytes.size(), static_cast<size_t>(kW) * kH) << "the result owns the mask";
    ASSERT_GT(a.result.outImgBytes.size(), 2u) << "the result owns the JPEG";
    // A JPEG stream begins with the marker bytes FF D8, so the first byte tells an encoded image
    // from raw pixels. The size is asserted first because indexing an empty vector is undefined.
    EXPECT_EQ(a.result.outImgBytes[0], 0xFF);
    EXPECT_EQ(static_cast<size_t>(a.result.dataLength), a.result.outImgBytes.size());
    // This also matters for the loop: while a check is running a new start is refused, so the next
    // case could not begin if the flag were still set.
    EXPECT_FALSE(provider->running()) << "the worker ends at delivery";
  }
}

// The first check succeeds on purpose-made input so that a good result exists that could be handed
// out again. The second must be answered with its own failure, and -1 instead of the initial -100
// shows that its handler did run.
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
  // No engine frame runs between the two starts, so the first check cannot have been delivered yet
  // and still counts as running.
  provider->StartQUORSemanticSeg(Into(second));
  RunUntil(first);
  // The extra frames leave time for a wrong late delivery to show up. Without them the loop above
  // would stop at the first answer and a second one could go unnoticed.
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
  // 5 * 3 * 1.5 is 22.5 and the fraction is dropped. The factor 1.5 is the size of a YUV 4:2:0
  // image: one byte of brightness per pixel and half a byte of colour.
  EXPECT_EQ(VxSegPluginProvider::DataBuffSize(5, 3), 22) << "width * height * 1.5, truncated";
  auto* runner = VxSegPluginProvider::Instance();
  EXPECT_FALSE(runner->RunFlag());
  const std::vector<uint8_t> frame = RenderShot(Shot::Crowd);
  int status = -100;
  uint8_t centre = 0;
  // Status and mask are read right after the call, so the test relies on the callback running
  // before RunSegModelForQUOR returns.
  runner->RunSegModelForQUOR(frame.data(), kW, kH, [&](int s, const uint8_t* mask, int w, int h) {
    status = s;
    // The mask is stored row by row, so this is the pixel in the middle: with w = 5 and h = 3 the
    // index is 5 * 1 + 2 = 7, the middle one of 15. The mask pointer is tested first, and without
    // a mask centre keeps its 0.
    if (mask) centre = mask[static_cast<size_t>(w) * (h / 2) + w / 2];
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(runner->RunFlag()) << "the first run creates the model";
  EXPECT_EQ(centre, platform::native::kSegLabelPerson);
  // A null callback is accepted, and the model from the first run stays in place; only
  // StopSegModel below removes it.
  runner->RunSegModelForQUOR(frame.data(), kW, kH, nullptr);
  EXPECT_TRUE(runner->RunFlag());
  runner->StopSegModel();
  EXPECT_FALSE(runner->RunFlag());
}

// The enumerations of the model parameter record have the library's names and values, and the model is
// created with the named values.
TEST(SegmentationParameters, TheEnumerationsHaveTheirValuesAndFillTheModelRecord) {
  using namespace platform::native;
  // The enumerations are separate types, and a scoped one does not convert to an integer by
  // itself. One generic lambda turns them all into the int32_t used by the table and the record.
  const auto v = [](auto e) { return static_cast<int32_t>(e); };
  using F = AiModelDescription_Frequency;
  using D = AiModelDescription_DeviceType;
  using W = AiModelDescription_Framework;
  using M = AiModelDescription_ModelType;
  using I = AiTensorImage_Format;
  using T = NEXU_DataType;
  // These numbers cross the library boundary as plain integers, so inserting or reordering an
  // enumerator would change their meaning there without a compile error. The values are written
  // out for that reason, including 255, which does not continue its sequence.
  const std::pair<int32_t, int32_t> values[] = {
      {v(F::AiModelDescription_Frequency_LOW), 1},
      {v(F::AiModelDescription_Frequency_MEDIUM), 2},
      {v(F::AiModelDescription_Frequency_HIGH), 3},
      {v(D::AiModelDescription_DeviceType_NPU), 0},
      {v(D::AiModelDescription_DeviceType_IPU), 1},
      {v(D::AiModelDescription_DeviceType_MLU), 2},
      {v(D::AiModelDescription_DeviceType_CPU), 3},
      {v(W::NEXU_FRAMEWORK_NONE), 0},
      {v(W::NEXU_FRAMEWORK_TENSORFLOW), 1},
      {v(W::NEXU_FRAMEWORK_KALDI), 2},
      {v(W::NEXU_FRAMEWORK_CAFFE), 3},
      {v(W::NEXU_FRAMEWORK_TENSORFLOW_8BIT), 4},
      {v(W::NEXU_FRAMEWORK_CAFFE_8BIT), 5},
      {v(M::NEXU_MODELTYPE_ONLINE), 0},
      {v(M::NEXU_MODELTYPE_OFFLINE), 1},
      {v(I::AiTensorImage_YUV420SP_U8), 0},
      {v(I::AiTensorImage_XRGB8888_U8), 1},
      {v(I::AiTensorImage_YUV400_U8), 2},
      {v(I::AiTensorImage_ARGB8888_U8), 3},
      {v(I::AiTensorImage_YUYV_U8), 4},
      {v(I::AiTensorImage_YUV422SP_U8), 5},
      {v(I::AiTensorImage_AYUV444_U8), 6},
      {v(I::AiTensorImage_RGB888_U8), 7},
      {v(I::AiTensorImage_BGR888_U8), 8},
      {v(I::AiTensorImage_YUV444SP_U8), 9},
      {v(I::AiTensorImage_YVU444SP_U8), 10},
      {v(I::AiTensorImage_INVALID), 255},
      {v(T::NEXU_DATATYPE_UINT8), 0},
      {v(T::NEXU_DATATYPE_FLOAT32), 1},
      {v(T::NEXU_DATATYPE_FLOAT16), 2},
      {v(T::NEXU_DATATYPE_INT32), 3},
      {v(T::NEXU_DATATYPE_INT8), 4},
      {v(T::NEXU_DATATYPE_INT16), 5},
      {v(T::NEXU_DATATYPE_BOOL), 6},
      {v(T::NEXU_DATATYPE_INT64), 7},
      {v(T::NEXU_DATATYPE_UINT32), 8},
      {v(T::NEXU_DATATYPE_DOUBLE), 9},
  };
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(values[i].first, values[i].second) << "enumerator " << i << " of the table keeps its value";
  // The record's fields are 32 bits wide, so the enumerations must be too. A different underlying
  // type stops the build here instead of failing at run time.
  static_assert(sizeof(F) == 4 && sizeof(D) == 4 && sizeof(W) == 4 && sizeof(M) == 4 && sizeof(I) == 4 &&
                sizeof(T) == 4);

  const VxSlamDdkModelPara para = VxSegPluginProvider::ModelPara();
  EXPECT_EQ(para.modelDescriptionFrequency, v(F::AiModelDescription_Frequency_LOW));
  EXPECT_EQ(para.modelDescriptionFramework, v(W::NEXU_FRAMEWORK_CAFFE));
  EXPECT_EQ(para.modelDescriptionModelType, v(M::NEXU_MODELTYPE_ONLINE));
  EXPECT_EQ(para.modelDescriptionDeviceType, v(D::AiModelDescription_DeviceType_NPU));
  EXPECT_EQ(para.tensorImageFormat, v(I::AiTensorImage_YUV420SP_U8));
  EXPECT_EQ(para.isAIPP, 0);
  // The record as the library reads it: six little-endian 32-bit fields.
  std::uint8_t bytes[sizeof para];
  std::memcpy(bytes, &para, sizeof para);
  // The first four bytes are the frequency, 1 for low, and the next four the framework, 3 for
  // Caffe, each with its lowest byte first. The other four fields are 0, which makes 6 * 4 = 24
  // bytes.
  const std::uint8_t expected[24] = {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0) << "low, Caffe, online, NPU, YUV420SP, no AIPP";
}

// Model files copied after the first run: the run without them fails and leaves the model uncreated, so a
// later run creates it and segments.
TEST_F(SemanticPrecheckTest, AModelMissingAtTheFirstRunIsCreatedOnceItsFilesArePresent) {
  const auto models = folder_ / "SemanticSegmentation/Model";
  const auto kept = folder_ / "kept";
  // Renaming the folder takes both model files away in one step and keeps them for later. Source
  // and target lie in the same folder, so it is a plain move.
  std::filesystem::rename(models, kept);
  auto* runner = VxSegPluginProvider::Instance();
  const std::vector<uint8_t> frame = RenderShot(Shot::Crowd);
  // Starts at 0, the value for success, so the negative status below can only come from the
  // callback. The second run works the other way round: it has to turn the negative value back
  // into 0.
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
