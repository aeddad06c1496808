// The pre-detection stand-in at the C level, loaded as a shared library: init checks the model
// file, the judgement follows the tip codes in order, a passing frame yields a JPEG and a label
// mask within the caller's blocks, and every size is checked before anything is read or written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/native/NativeFunction.h"
#include "platform/native/abi/PredetectionAbi.h"
#include "platform/native/abi/SegmentationAbi.h"
#include "tests/common/SyntheticFrames.h"

namespace standin::vision::test {
namespace {

using namespace platform::native;
using namespace vessa::test;

// Drives the pre-detection library through its three C entry points. The fixture writes a model
// file and opens a handle, Input and Output build records that would pass, and a test then spoils
// one of them and checks what Process returns and writes. Destroy takes no handle and ends the one
// the fixture holds, so no Process call can succeed after it until Init runs again.
const NativeFunction<decltype(predetectionInit)> Init(kPredetectionLibrary, "predetectionInit");
const NativeFunction<decltype(predetectionProcess)> Process(kPredetectionLibrary, "predetectionProcess");
// The spelling has to match the ABI header and the exported symbol, since the name is used for
// both the type and the lookup.
const NativeFunction<decltype(predetectionDestory)> Destroy(kPredetectionLibrary, "predetectionDestory");

class PredetectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's folder,
    // which TearDown deletes whole.
    folder_ = std::filesystem::temp_directory_path() /
              ("vessa_predetection_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    model_ = (folder_ / "lodvps_prepro.om").string();
    skyline_ = (folder_ / "skylineCodeFile.bin").string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Init looks for it. The skyline file is never created, and init is still expected to succeed.
    std::ofstream(model_) << "stand-in model";
    // The block holds raw pointers into skyline_ and model_; as these are members, the text
    // outlives SetUp although the block does not.
    PredetectionInitParams params{skyline_.c_str(), model_.c_str()};
    ASSERT_EQ(Init(&handle_, &params, kPredetectionInitParamsSize), 0)
        << "init with the model file present succeeds";
    ASSERT_NE(handle_, nullptr) << "init writes a handle";
  }
  // GoogleTest runs this even when SetUp fails, and one test has already called Destroy itself, so
  // Destroy must bear being called with no live handle.
  void TearDown() override {
    Destroy();
    std::filesystem::remove_all(folder_);
  }

  // An input for the frame with the default thresholds, an upright phone and a good depth check.
  LodVpsPreProInput Input(std::vector<uint8_t>& frame) {
    // Zeroing first leaves isIndoor at 0 and the unset parts of both rotations at 0, so a w of 1
    // below makes them identity.
    LodVpsPreProInput in{};
    in.qUorData = {0, 0, 30, 30, 1.5, 0.5, 0.5, 0.4, 0.02, 0.6, 0.95, 1, 0};
    in.timestamp = 123456789;
    // Only a pointer to the pixels is stored, so the vector must outlive each Process call and
    // must not be resized in between.
    in.inputFrame = {frame.data(), kWidth, kHeight, kWidth, 0};
    in.gpsValid = 1;
    in.sensorGravityY = 9.81;
    in.arValid = 1;
    in.arQw = in.arGlobalQw = 1;
    return in;
  }
  // The record points into this object's own vectors. Use it where it is built: a copy's record
  // would still point at the blocks of the original.
  struct Output {
    LodVpsPreProOutput record{};
    // Blocks one byte larger than the caller's width * height, with a guard byte at the end.
    std::vector<uint8_t> jpeg = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight + 1, 0xA5);
    std::vector<uint8_t> mask = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight + 1, 0xA5);
    Output() {
      // INT32_MIN keeps a code that was never written apart from an answered 0.
      record.requestCode = record.resultSubCode = INT32_MIN;
      record.imgJpg = jpeg.data();
      record.imgMask = mask.data();
    }
  };

  std::filesystem::path folder_;
  std::string model_, skyline_;
  PredetectionHandle handle_ = nullptr;
};

TEST_F(PredetectionTest, InitRefusesAMissingModelFileAndABadBlockSize) {
  // Starting from a non-null value proves that the failed init cleared the handle; a null start
  // would pass even if init left it alone.
  PredetectionHandle h = reinterpret_cast<PredetectionHandle>(1);
  const std::string missing = (folder_ / "none.om").string();
  PredetectionInitParams params{skyline_.c_str(), missing.c_str()};
  EXPECT_NE(Init(&h, &params, kPredetectionInitParamsSize), 0) << "init without the model file fails";
  EXPECT_EQ(h, nullptr) << "a failed init writes no handle";
  // Both paths are good here, so the refusal can only come from the block size of 8.
  PredetectionInitParams good{skyline_.c_str(), model_.c_str()};
  EXPECT_EQ(Init(&h, &good, 8), kPredetectionBadSize) << "a short init block is refused";
}

// The cases also show the order of the tests: a flat frame at 128 gets code 5, but an equally flat
// one at 20 gets 1, so darkness is judged first.
TEST_F(PredetectionTest, RejectsFramesWithTheTipCodesInOrder) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
    // Null means the default input. The lambdas must stay without captures to convert to this
    // plain function pointer.
    void (*adjust)(LodVpsPreProInput&);
    int32_t code;
  };
  const Case cases[] = {
      {"dark", FlatFrame(20), nullptr, 1},
      {"crowd", RenderShot(Shot::Crowd), nullptr, 2},
      {"trees", RenderShot(Shot::Trees), nullptr, 3},
      {"crowd with a lower people threshold for plants", RenderShot(Shot::Crowd),
       [](LodVpsPreProInput& in) {
         // The crowd would stop at code 2 under the default limit. Raising that limit to 0.9 lets
         // it through to the later people and plants test, which 0.3 makes it fail.
         in.qUorData.peopleThre = 0.9;
         in.qUorData.peoplePlantThre = 0.3;
       },
       4},
      {"flat grey", FlatFrame(128), nullptr, 5},
      {"facade, depth check failed", RenderShot(Shot::Facade),
       [](LodVpsPreProInput& in) { in.qUorData.judgeMeanDepthFromSlam = 0; }, 6},
      {"facade, phone rolled 45 degrees", RenderShot(Shot::Facade),
       [](LodVpsPreProInput& in) {
         // Equal parts on x and y mean a 45 degree roll, and 6.9 on each keeps the total near
         // gravity: 6.9 * 1.414 is about 9.76.
         in.sensorGravityX = 6.9;
         in.sensorGravityY = 6.9;
       },
       7},
      {"looking at the ground", RenderShot(Shot::Ground), nullptr, 5},
      {"facade under a high building threshold", RenderShot(Shot::Facade),
       [](LodVpsPreProInput& in) { in.qUorData.buildThre = 0.99; }, 8},
      {"facade, indoors", RenderShot(Shot::Facade), [](LodVpsPreProInput& in) { in.isIndoor = 1; }, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const and Input needs a writable frame, hence the copy.
    std::vector<uint8_t> frame = c.frame;
    LodVpsPreProInput in = Input(frame);
    if (c.adjust) c.adjust(in);
    Output out;
    EXPECT_EQ(Process(handle_, &in, kPredetectionInputSize, &out.record, kPredetectionOutputSize, 0), 0)
        << "a rejected frame answers 0, not 1";
    EXPECT_EQ(out.record.quorErrorRet, c.code) << "the tip code of the first failed test";
    EXPECT_EQ(out.jpeg.front(), 0xA5) << "a rejected frame writes no JPEG";
  }
}

TEST_F(PredetectionTest, PassingFrameYieldsJpegAndMaskWithinTheBlocks) {
  std::vector<uint8_t> frame = RenderShot(Shot::Facade);
  LodVpsPreProInput in = Input(frame);
  Output out;
  ASSERT_EQ(Process(handle_, &in, kPredetectionInputSize, &out.record, kPredetectionOutputSize, 0),
            kPredetectionPassed)
      << "an upright facade with good depth passes";
  const size_t block = static_cast<size_t>(kWidth) * kHeight;
  // This has to stop the test, because a size of 0 or 1 would make the end marker's index
  // negative.
  ASSERT_GT(out.record.imgJpgSize, 2);
  EXPECT_LE(static_cast<size_t>(out.record.imgJpgSize), block) << "the JPEG fits the caller's block";
  EXPECT_EQ(out.jpeg[0], 0xFF);
  EXPECT_EQ(out.jpeg[1], 0xD8) << "the JPEG starts with SOI";
  EXPECT_EQ(out.jpeg[out.record.imgJpgSize - 2], 0xFF);
  EXPECT_EQ(out.jpeg[out.record.imgJpgSize - 1], 0xD9) << "the JPEG ends with EOI";
  EXPECT_EQ(static_cast<size_t>(out.record.maskSize), block) << "the mask fills exactly the caller's block";
  // The block's own bytes are 0 to block - 1, so index block is the guard byte.
  EXPECT_EQ(out.jpeg[block], 0xA5) << "nothing is written past the JPEG block";
  EXPECT_EQ(out.mask[block], 0xA5) << "nothing is written past the mask block";
  // Sky at the top centre, the facade in the middle.
  EXPECT_EQ(out.mask[static_cast<size_t>(kWidth) * 2 + kWidth / 2], kSegLabelBuilding);
  // The mask has one byte per pixel in rows of kWidth, so a label sits at row * kWidth + column.
  EXPECT_EQ(out.mask[static_cast<size_t>(kWidth) * (kHeight / 2) + kWidth / 2], kSegLabelBuilding);
  // The record started with a timestamp of 0, so a match shows that the call filled it in.
  EXPECT_EQ(out.record.timestamp, in.timestamp);
}

TEST_F(PredetectionTest, RefusesBadHandlesAndSizesWithoutWriting) {
  std::vector<uint8_t> frame = RenderShot(Shot::Facade);
  struct Case {
    const char* name;
    // The sizes come by reference so that a case can announce a short record while the real one
    // keeps its full length.
    void (*adjust)(LodVpsPreProInput&, Output&, int32_t& inSize, int32_t& outSize);
    int32_t answer;
  };
  const Case cases[] = {
      {"short input record", [](LodVpsPreProInput&, Output&, int32_t& s, int32_t&) { s = 463; },
       kPredetectionBadSize},
      {"short output record", [](LodVpsPreProInput&, Output&, int32_t&, int32_t& s) { s = 71; },
       kPredetectionBadSize},
      {"stride other than width",
       [](LodVpsPreProInput& in, Output&, int32_t&, int32_t&) { in.inputFrame.stride = kWidth + 64; },
       kPredetectionBadSize},
      {"odd width",
       [](LodVpsPreProInput& in, Output&, int32_t&, int32_t&) { in.inputFrame.width = kWidth - 1; },
       kPredetectionBadSize},
      {"negative height",
       [](LodVpsPreProInput& in, Output&, int32_t&, int32_t&) { in.inputFrame.height = -2; },
       kPredetectionBadSize},
      {"no frame",
       [](LodVpsPreProInput& in, Output&, int32_t&, int32_t&) { in.inputFrame.yuvdata = nullptr; },
       kPredetectionBadSize},
      {"no mask block", [](LodVpsPreProInput&, Output& o, int32_t&, int32_t&) { o.record.imgMask = nullptr; },
       kPredetectionBadSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LodVpsPreProInput in = Input(frame);
    Output out;
    int32_t inSize = kPredetectionInputSize, outSize = kPredetectionOutputSize;
    c.adjust(in, out, inSize, outSize);
    EXPECT_EQ(Process(handle_, &in, inSize, &out.record, outSize, 0), c.answer);
    // In the case without a mask block the JPEG block is still valid, so this also shows that the
    // mask pointer is checked before the JPEG is written.
    EXPECT_EQ(out.jpeg.front(), 0xA5) << "a refused call writes nothing";
  }
  LodVpsPreProInput in = Input(frame);
  Output out;
  EXPECT_EQ(Process(nullptr, &in, kPredetectionInputSize, &out.record, kPredetectionOutputSize, 0),
            kPredetectionBadHandle)
      << "a null handle is refused";
  // The null handle is tried before this call, while a live handle still exists; afterwards even
  // the fixture's own handle is refused.
  Destroy();
  EXPECT_EQ(Process(handle_, &in, kPredetectionInputSize, &out.record, kPredetectionOutputSize, 0),
            kPredetectionBadHandle)
      << "a handle is dead after destroy";
}

TEST_F(PredetectionTest, ChecksFromSeveralThreadsAtOnce) {
  const std::vector<uint8_t> facade = RenderShot(Shot::Facade);
  const std::vector<uint8_t> crowd = RenderShot(Shot::Crowd);
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so no lock is needed. Keep the type int: vector<bool>
  // packs neighbours into shared bytes, which would be a data race.
  std::vector<int> passed(4, 0), rejected(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3; ++i) {
        // Neighbouring threads send different pictures in the same round: thread 0 sends facade,
        // crowd, facade and thread 1 crowd, facade, crowd.
        std::vector<uint8_t> frame = (t + i) % 2 == 0 ? facade : crowd;
        LodVpsPreProInput in = Input(frame);
        Output out;
        const int32_t r =
            Process(handle_, &in, kPredetectionInputSize, &out.record, kPredetectionOutputSize, 0);
        // Any other answer adds to neither count, so a single refused call leaves that thread's
        // sum at 2.
        if (r == kPredetectionPassed) ++passed[t];
        if (r == 0 && out.record.quorErrorRet == 2) ++rejected[t];
      }
    });
  }
  // Joining first makes the counts complete and visible here, and a thread destroyed unjoined
  // would end the program.
  for (std::thread& th : threads)
    th.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(passed[t] + rejected[t], 3) << "every concurrent check gets its own answer";
}

}  // namespace
}  // namespace standin::vision::test
