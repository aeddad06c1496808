// The segmentation stand-in at the C level, loaded as a shared library: model creation from the
// model folder, the two models' 288 x 288 masks on synthetic frames, the side judgement's shares,
// JPEG and mask within the caller's blocks, and the size checks of every call.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/native/NativeFunction.h"
#include "platform/native/abi/SegmentationAbi.h"
#include "standins/trevane/scenario/SyntheticScene.h"
#include "standins/vision/VxVisionStandin.h"
#include "standins/vision/common/SceneImage.h"
#include "tests/common/SyntheticFrames.h"

namespace standin::vision::test {
namespace {

using namespace platform::native;
using namespace vessa::test;

// The signature comes from the ABI header through decltype, so a call with arguments of the wrong
// type does not compile. The name string is not tied to it by the compiler, so the two must be
// changed together. None of these calls takes a handle: the model lives inside the library, and
// one test's Create or Destroy changes what the next call sees.
const NativeFunction<decltype(SegSyncCreate)> Create(kSegmentationLibrary, "SegSyncCreate");
const NativeFunction<decltype(SegSyncProcess)> SegRun(kSegmentationLibrary, "SegSyncProcess");
const NativeFunction<decltype(SegSyncDestroy)> Destroy(kSegmentationLibrary, "SegSyncDestroy");
const NativeFunction<decltype(SideEndJudgementProcess)> Judge(kSegmentationLibrary,
                                                              "SideEndJudgementProcess");

// A record in which every field holds a value of its enumeration: frequency 1, framework 3, and
// model type, device type, image format and AIPP all 0. The refusal cases below each change
// exactly one of these.
constexpr VxSlamDdkModelPara kPara{1, 3, 0, 0, 0, 0};

// The record points into the frame and copies nothing, so the frame must outlive the call that
// uses the record. The size is the vector's own byte count, which lets a test shorten it without
// touching the pixels.
VxSlamSegModelInput ModelInput(const std::vector<uint8_t>& frame, SegModelType type) {
  return {
      frame.data(), kWidth, kHeight, 3, 90, static_cast<int32_t>(frame.size()), static_cast<int32_t>(type)};
}

// Each test starts with a created model and a folder of its own. A test may destroy the model
// itself, so the Destroy in TearDown must also cope with having nothing left to release.
class SegmentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs in parallel from sharing a folder, which
    // matters because one test deletes a model file from it.
    folder_ = std::filesystem::temp_directory_path() /
              ("vessa_seg_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before Create looks for it. The text is only a placeholder, and Create succeeds with it.
    std::ofstream(folder_ / kSegPersonModelFile) << "person";
    std::ofstream(folder_ / kSegMultiClassModelFile) << "multi-class";
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so the
    // folder is removed either way.
    ASSERT_EQ(Create(kPara, folder_.c_str()), 0) << "the model is created from a folder with both files";
  }
  void TearDown() override {
    Destroy();
    std::filesystem::remove_all(folder_);
  }

  // Runs QUORMC and the side judgement on a frame; blocks carry a guard byte at their end.
  struct Judged {
    // Stays at -100 when the run gave no labels, so a test that expects 0 fails instead of reading
    // an empty result as a success.
    int32_t status = -100;
    OutputSegResult result{};
    // One label byte per pixel plus the guard, which sits at index kWidth * kHeight, the first
    // byte the library must not write.
    std::vector<uint8_t> mask = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight + 1, 0xA5);
    // Three bytes per pixel is the room offered for the JPEG; the guard follows it in the same
    // way.
    std::vector<uint8_t> jpeg = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3 + 1, 0xA5);
  };
  // The mask from the run goes straight into the judgement together with the frame it was made
  // from. The labels are the library's memory and are not freed here.
  Judged RunAndJudge(const std::vector<uint8_t>& frame) {
    Judged j;
    uint8_t* labels = nullptr;
    // EXPECT is used because a GoogleTest ASSERT returns without a value and would not compile in
    // a function that returns Judged. The null check on the next line does the stopping instead.
    EXPECT_EQ(SegRun(ModelInput(frame, SegModelType::QUORMC), kSegMaskSize, kSegMaskSize, &labels), 0);
    if (labels == nullptr) return j;
    // The result points into the vectors' heap blocks. Moving Judged out of the function moves
    // those blocks along, so the pointers stay good; in a copy they would still point into the
    // source's blocks.
    j.result.outMask = j.mask.data();
    j.result.outImg = j.jpeg.data();
    j.status = Judge({kWidth, kHeight, frame.data(), kSegMaskSize, kSegMaskSize, labels}, &j.result);
    return j;
  }

  std::filesystem::path folder_;
};

TEST_F(SegmentationTest, ModelsNeedTheirFilesAndACreate) {
  Destroy();
  const std::vector<uint8_t> frame = RenderShot(Shot::Facade);
  // A non-null start value, so that the null check after the failed run proves the library cleared
  // the pointer.
  uint8_t* mask = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(SegRun(ModelInput(frame, SegModelType::QUORMC), kSegMaskSize, kSegMaskSize, &mask), kSegNoModel)
      << "no run before the model is created";
  EXPECT_EQ(mask, nullptr) << "a failed run hands out no mask";
  // One missing file is enough for the refusal; the multi-class file is still there. The run after
  // it shows that the failed Create left no model behind.
  std::filesystem::remove(folder_ / kSegPersonModelFile);
  EXPECT_EQ(Create(kPara, folder_.c_str()), kSegNoModel) << "creation needs both model files";
  EXPECT_EQ(SegRun(ModelInput(frame, SegModelType::QUORMC), kSegMaskSize, kSegMaskSize, &mask), kSegNoModel);
}

TEST_F(SegmentationTest, ARecordWithAValueOutsideItsEnumerationIsRefused) {
  Destroy();
  struct Case {
    const char* what;
    VxSlamDdkModelPara para;
  };
  // The image format has a gap: 11 and 254 are refused while 255 is accepted below, so a plain
  // range check from 0 to 255 would not pass.
  const Case cases[] = {
      {"frequency 0", {0, 3, 0, 0, 0, 0}},          {"frequency 4", {4, 3, 0, 0, 0, 0}},
      {"framework 6", {1, 6, 0, 0, 0, 0}},          {"model type 2", {1, 3, 2, 0, 0, 0}},
      {"device type 4", {1, 3, 0, 4, 0, 0}},        {"device type -1", {1, 3, 0, -1, 0, 0}},
      {"image format 11", {1, 3, 0, 0, 11, 0}},     {"image format 254", {1, 3, 0, 0, 254, 0}},
      {"AIPP neither 0 nor 1", {1, 3, 0, 0, 0, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Create(c.para, folder_.c_str()), kSegBadParameter) << c.what << " is no value of its field";
  // Together with the refusals of 4, 6, 2 and 4 above, the values 3, 5, 1 and 3 fix the upper
  // limit of the first four fields from both sides.
  EXPECT_EQ(Create({3, 5, 1, 3, 255, 1}, folder_.c_str()), 0) << "the last value of every enumeration is one";
  // This Create follows a successful one with no Destroy between them, so creating over an
  // existing model has to work too.
  EXPECT_EQ(Create(kPara, folder_.c_str()), 0);
}

TEST_F(SegmentationTest, ModelsLabelTheSyntheticScene) {
  const std::vector<uint8_t> crowd = RenderShot(Shot::Crowd);
  uint8_t* person = nullptr;
  ASSERT_EQ(SegRun(ModelInput(crowd, SegModelType::Person1C), kSegMaskSize, kSegMaskSize, &person), 0);
  // The mask is stored row by row, so the centre is row 144, column 144: 288 * 144 + 144 = 41616.
  // Index 144 alone, used for the top, is column 144 of row 0.
  const uint8_t centre = person[static_cast<size_t>(kSegMaskSize) * (kSegMaskSize / 2) + kSegMaskSize / 2];
  const uint8_t top = person[kSegMaskSize / 2];
  EXPECT_EQ(centre, 255) << "Person1C marks people 255";
  EXPECT_EQ(top, 0) << "Person1C marks the rest 0";
  uint8_t* labels = nullptr;
  ASSERT_EQ(SegRun(ModelInput(crowd, SegModelType::QUORMC), kSegMaskSize, kSegMaskSize, &labels), 0);
  // The first mask is still held while the second model runs; a shared buffer would overwrite it.
  EXPECT_NE(labels, person) << "the two models keep separate masks";
  EXPECT_EQ(labels[static_cast<size_t>(kSegMaskSize) * (kSegMaskSize / 2) + kSegMaskSize / 2],
            kSegLabelPerson);
  EXPECT_EQ(labels[kSegMaskSize / 2], kSegLabelBuilding) << "the facade shows above the crowd";
}

// The app leaves the stand-ins' work out of its frames' cost (a phone runs the models on its accelerator):
// a run counts to the thread that called it, within the call's own time, and to no other thread.
TEST_F(SegmentationTest, ARunCountsToTheCallingThreadsStandInTime) {
  const std::vector<uint8_t> crowd = RenderShot(Shot::Crowd);
  // The count runs on for the whole life of the thread, so earlier tests may have added to it and
  // only the difference belongs to this run.
  const double before = VxVisionStandin_GetCallingThreadSeconds();
  // A start value of -1 tells a thread that did not store its count from one that counted 0. The
  // join orders the write before the read.
  double otherThread = -1;
  std::thread([&otherThread] { otherThread = VxVisionStandin_GetCallingThreadSeconds(); }).join();
  // The clock starts before the call and stops after it, so the measured span encloses the work
  // and is an upper bound for the counted time.
  const auto begin = std::chrono::steady_clock::now();
  uint8_t* person = nullptr;
  ASSERT_EQ(SegRun(ModelInput(crowd, SegModelType::Person1C), kSegMaskSize, kSegMaskSize, &person), 0);
  const double call = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double counted = VxVisionStandin_GetCallingThreadSeconds() - before;
  EXPECT_GT(counted, 0.0) << "the run is the stand-in's work on the calling thread";
  EXPECT_LE(counted, call) << "and no more than the call took";
  double after = -1;
  // A fresh thread after the run would see the time if the counter were shared by the process; the
  // earlier thread gives the value before it.
  std::thread([&after] { after = VxVisionStandin_GetCallingThreadSeconds(); }).join();
  EXPECT_EQ(otherThread, 0.0);
  EXPECT_EQ(after, 0.0) << "another thread's count is its own";
}

TEST_F(SegmentationTest, SideJudgementSharesOnGreyCrowdAndFacade) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
    // Each share is checked against a closed range, so 0, 0 demands exactly none. A minimum edge
    // share of 0 sets no real demand, and only the facade has to show edges.
    double minPeople, maxPeople, minBuilding, maxBuilding, minGray, maxGray, minEdge;
  };
  const Case cases[] = {
      {"flat grey", FlatFrame(128), 0, 0, 0, 0, 0.99, 1, 0},
      {"crowd", RenderShot(Shot::Crowd), 0.5, 1, 0, 0.5, 0, 0.1, 0},
      {"facade", RenderShot(Shot::Facade), 0, 0, 0.6, 1, 0, 0.1, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Judged j = RunAndJudge(c.frame);
    ASSERT_EQ(j.status, 0) << "the side judgement succeeds";
    EXPECT_GE(j.result.nPeopleRatio, c.minPeople);
    EXPECT_LE(j.result.nPeopleRatio, c.maxPeople);
    EXPECT_GE(j.result.nBuildingRatio, c.minBuilding);
    EXPECT_LE(j.result.nBuildingRatio, c.maxBuilding);
    EXPECT_GE(j.result.grayRatio, c.minGray);
    EXPECT_LE(j.result.grayRatio, c.maxGray);
    EXPECT_GE(j.result.nEdgeRatio, c.minEdge);
    EXPECT_EQ(j.result.nCarRatio, 0) << "the scene has no cars";
    EXPECT_EQ(j.result.maskLength, kWidth * kHeight) << "the mask to send is one label per pixel";
    // The length is checked first so that the two marker bytes belong to the output. FF D8 opens
    // every JPEG, and the 0xA5 fill cannot pass for it.
    ASSERT_GT(j.result.dataLength, 2);
    EXPECT_LE(j.result.dataLength, kWidth * kHeight * 3) << "the JPEG fits the caller's block";
    EXPECT_EQ(j.jpeg[0], 0xFF);
    EXPECT_EQ(j.jpeg[1], 0xD8) << "a JPEG";
    EXPECT_EQ(j.mask.back(), 0xA5) << "nothing past the mask block";
    EXPECT_EQ(j.jpeg.back(), 0xA5) << "nothing past the JPEG block";
  }
}

TEST_F(SegmentationTest, RefusesBadSizes) {
  const std::vector<uint8_t> frame = RenderShot(Shot::Facade);
  uint8_t* mask = nullptr;
  struct RunCase {
    const char* name;
    VxSlamSegModelInput input;
    int32_t outW, outH;
  };
  // Each record starts as a good one and gets one changed field, so a refusal can be traced to
  // that field.
  VxSlamSegModelInput shortBuffer = ModelInput(frame, SegModelType::QUORMC);
  shortBuffer.dataBuffSize -= 1;
  VxSlamSegModelInput oddWidth = ModelInput(frame, SegModelType::QUORMC);
  oddWidth.width -= 1;
  VxSlamSegModelInput badModel = ModelInput(frame, SegModelType::QUORMC);
  badModel.modelType = 7;
  VxSlamSegModelInput badRotation = ModelInput(frame, SegModelType::QUORMC);
  badRotation.rotation = 45;
  const RunCase runs[] = {
      {"buffer one byte short", shortBuffer, kSegMaskSize, kSegMaskSize},
      {"odd width", oddWidth, kSegMaskSize, kSegMaskSize},
      {"unknown model", badModel, kSegMaskSize, kSegMaskSize},
      {"rotation not a quarter turn", badRotation, kSegMaskSize, kSegMaskSize},
      {"mask size other than 288", ModelInput(frame, SegModelType::QUORMC), 256, 288},
  };
  for (const RunCase& c : runs) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegRun(c.input, c.outW, c.outH, &mask), kSegBadSize);
  }
  uint8_t* labels = nullptr;
  // A good mask is needed here, so that the Judge calls below are refused for the argument each
  // one spoils and not for missing labels.
  ASSERT_EQ(SegRun(ModelInput(frame, SegModelType::QUORMC), kSegMaskSize, kSegMaskSize, &labels), 0);
  // Sixteen bytes are far fewer than one label per pixel, so these calls have to be refused before
  // the first write.
  std::vector<uint8_t> block(16, 0xA5);
  OutputSegResult out{};
  out.outMask = block.data();
  out.outImg = nullptr;
  EXPECT_EQ(Judge({kWidth, kHeight, frame.data(), kSegMaskSize, kSegMaskSize, labels}, &out), kSegBadSize)
      << "no JPEG block";
  out.outImg = block.data();
  EXPECT_EQ(Judge({kWidth, kHeight, frame.data(), 0, kSegMaskSize, labels}, &out), kSegBadSize)
      << "empty mask";
  EXPECT_EQ(Judge({kWidth + 1, kHeight, frame.data(), kSegMaskSize, kSegMaskSize, labels}, &out), kSegBadSize)
      << "odd width";
  EXPECT_EQ(block.front(), 0xA5) << "a refused call writes nothing";
  EXPECT_EQ(Judge({kWidth, kHeight, frame.data(), kSegMaskSize, kSegMaskSize, labels}, nullptr), kSegBadSize);
}

TEST(SceneColoursTest, MatchTheTrackingStandInsRenderer) {
  // The stand-ins read the renderer's region colours; a change there must show up here.
  using R = trevane::SyntheticScene;
  const std::pair<R::Region, SegLabel> pairs[] = {
      {R::Sky, kSegLabelSky},         {R::Ground, kSegLabelGround}, {R::Facade, kSegLabelBuilding},
      {R::Window, kSegLabelBuilding}, {R::Tree, kSegLabelTree},     {R::Person, kSegLabelPerson},
  };
  // The frame is filled with one region's colour, so the pixel at 10, 10 stands for all of them.
  // Facade and window must both come out as building, or a facade's mask would have holes at its
  // windows.
  for (const auto& [region, label] : pairs) {
    const R::Yuv c = R::RegionColor(region);
    const std::vector<uint8_t> frame = FlatFrame(c.y, c.u, c.v);
    EXPECT_EQ(PixelLabel(frame.data(), kWidth, kHeight, 10, 10), label) << "region " << int(region);
  }
}

}  // namespace
}  // namespace standin::vision::test
