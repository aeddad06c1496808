// The debug overlay's frame-data capture: frames stored only while the capture is on, answers kept by the
// request's frame time stamp (a later answer replaces an earlier one), and the capture file written once at
// quit (or when the overlay goes), named after the capture start and byte for byte as the golden file:
// compact, keys in order, every character outside printable ASCII as a \u escape (control characters, DEL,
// non-ASCII text and characters beyond the basic plane), floors from one indoor-location version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "UIFixture.h"
#include "foundation/PreferenceManager.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/Resources.h"
#include "session/VireSessionManager.h"
#include "ui/FrameDataWriter.h"
#include "ui/UIDebug.h"
#include "world/ResourceManager.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;
using platform::engine::FakeWallClock;
using platform::engine::WallClock;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class FrameDataTest : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    dataDir_ = fs::temp_directory_path() / ("vessa-frames-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir_);
    fs::create_directories(dataDir_);
    engine_.resources().SetPersistentDataPath(dataDir_);
    // 2021-04-28 14:30:59 local time, eight hours east of UTC.
    clock_ = std::make_shared<FakeWallClock>(WallClock::TicksFromDate(2021, 4, 28, 6, 30, 59), 480, "CST");
    previousClock_ = WallClock::SetCurrent(clock_);
  }
  void TearDown() override {
    WallClock::SetCurrent(previousClock_);
    UIFixture::TearDown();
    fs::remove_all(dataDir_);
  }

  fs::path LogFolder() const { return dataDir_ / "Download" / "Log"; }
  fs::path FrameFile() const { return LogFolder() / "Frames_202104281430.txt"; }

  // One frame of the golden capture: portrait intrinsics (swapped in the file), a GPS fix and an LBS event
  // with different floors.
  static void AddFrame(UIDebug& overlay, std::int64_t timeStamp, float x) {
    OrvaneARSDK::Pose slam;
    slam.position = {x, -2.0f, 0.25f};
    slam.rotation = {0.0f, 0.5f, 0.0f, 0.75f};
    OrvaneARSDK::Pose atGps;
    atGps.position = {9.0f, 9.0f, 9.0f};  // kept, not written
    Virelia::VxApi::VxLbsEvent lbs;
    lbs.mEnv = 2;
    lbs.mEnvConfidence = 90;
    lbs.mFloor = 3;
    lbs.mFloorConfidence = 70;
    Virelia::VxApi::VxGPSLocation gps;
    gps.mLongitude = 116.3912345;
    gps.mLatitude = 39.9012345;
    gps.mAltitude = 43.5;
    gps.mAccuracy = 4.5f;
    gps.mUTCTime = 1619620258000;
    gps.mTimestamp = 123456789;
    gps.mFloor = 5;
    gps.mFloorConfidence = 60;
    Virelia::Trevane::SlamCameraIntrinsics intrinsics({500.0f, 505.0f}, {240.0f, 320.0f}, {480, 640},
                                                      {0.1f, 0.2f, 0.0f, 0.0f, 0.0f});
    Virelia::VxApi::VxOrientation orientation{10.5, -3.25, 1.0};
    Virelia::VxApi::VxSensorEvent rv;
    rv.mX = 0.125f;
    rv.mY = 0.25f;
    rv.mZ = 0.5f;
    rv.mX2 = 0.75f;
    rv.mY2 = 3.0f;
    overlay.AddFrameData(timeStamp, Virelia::Trevane::ImageTime("1619620259000", std::to_string(timeStamp)),
                         slam, lbs, gps, intrinsics, 0, orientation, rv, atGps);
  }

  // The golden capture: frames 1 and 2 share a time stamp, frame 3 has none of the answers; the request
  // frame is answered twice, the second answer with text that needs every kind of escape; one answer
  // matches no frame.
  void Capture(UIDebug& overlay) {
    ResourceManager::m_DefaultWorldInfoIndex = 2;
    VireSessionManager::m_UserID = "tester\x01\xC3\xA9";  // a control character and é
    AddFrame(overlay, 1000000001, 1.5f);
    AddFrame(overlay, 1000000001, 1.75f);
    AddFrame(overlay, 1000000099, 2.0f);
    overlay.AddSaveQuorData(1000000001, 1000000050, 2, "first answer", true);
    overlay.AddSaveQuorData(1000000001, 1000000060, 1,
                            "{\"msg\":\"\xE5\xAE\x9A\xE4\xBD\x8D\tok\nline\x7f\\end \xF0\x9F\x98\x80\"}",
                            false);
    overlay.AddSaveQuorData(5, 6, 1, "never written", true);
  }

  fs::path dataDir_;
  std::shared_ptr<FakeWallClock> clock_;
  std::shared_ptr<WallClock> previousClock_;
};

TEST_F(FrameDataTest, TheFileAtQuitMatchesTheGoldenFileByteForByte) {
  PreferenceManager::m_SaveFrameData = true;
  UIDebug& overlay = *UIDebug::Instance();
  Capture(overlay);
  ASSERT_EQ(overlay.m_SaveFrameDataList.size(), 3u);
  EXPECT_EQ(overlay.m_SaveQuorDataDic.size(), 2u) << "one answer per upload time";
  clock_->AdvanceMilliseconds(120'000);  // the start time, not the time of writing, names the file

  engine_.lifecycle().SimulateQuit();
  engine_.RunFrame();
  ASSERT_TRUE(fs::exists(FrameFile())) << "the file is written at quit, named after the capture start";
  const std::string golden = ReadFile(fs::path(VESSA_SOURCE_DIR) / "tests/ui/golden/frames.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadFile(FrameFile()), golden);

  // The file reads back as the document it stands for.
  const auto document = nlohmann::ordered_json::parse(ReadFile(FrameFile()));
  EXPECT_EQ(document["userID"], "tester\x01\xC3\xA9");
  EXPECT_EQ(document["currentMillis"], "1619620259000")
      << "the local wall-clock start counted from 1970-01-01 without a time-zone conversion";
  ASSERT_EQ(document["data"].size(), 3u);
  EXPECT_EQ(document["data"][0]["quorReceiveData"], document["data"][1]["quorReceiveData"])
      << "frames with the same time stamp carry the same answer";
  EXPECT_EQ(document["data"][0]["quorReceiveData"]["result"],
            "{\"msg\":\"\xE5\xAE\x9A\xE4\xBD\x8D\tok\nline\x7f\\end \xF0\x9F\x98\x80\"}")
      << "the later answer under one upload time wins";
  EXPECT_FALSE(document["data"][2].contains("quorReceiveData"));

  // The overlay going after the quit does not write again.
  fs::remove(FrameFile());
  platform::engine::EngineObject::Destroy(&overlay.gameObject());
  engine_.RunFrame();
  EXPECT_FALSE(fs::exists(FrameFile())) << "the file is handled once per run";
}

TEST_F(FrameDataTest, WithTheCaptureOffNothingIsStoredAndNoFileIsWritten) {
  UIDebug& overlay = *UIDebug::Instance();
  AddFrame(overlay, 7, 1.0f);
  EXPECT_TRUE(overlay.m_SaveFrameDataList.empty());
  EXPECT_FALSE(PreferenceManager::m_StartSaveFrameTime) << "no start time without a stored frame";
  engine_.lifecycle().SimulateQuit();
  engine_.RunFrame();
  EXPECT_FALSE(fs::exists(LogFolder()));
}

TEST_F(FrameDataTest, DestroyingTheOverlayWritesTheFileWhenThereWasNoQuit) {
  PreferenceManager::m_SaveFrameData = true;
  UIDebug& overlay = *UIDebug::Instance();
  AddFrame(overlay, 42, 1.0f);
  EXPECT_EQ(PreferenceManager::m_StartSaveFrameTime->minute, 30) << "the first stored frame fixes the start";
  clock_->AdvanceMilliseconds(60'000);
  AddFrame(overlay, 43, 1.0f);
  EXPECT_EQ(PreferenceManager::m_StartSaveFrameTime->minute, 30) << "later frames leave it";
  platform::engine::EngineObject::Destroy(&overlay.gameObject());
  engine_.RunFrame();
  ASSERT_TRUE(fs::exists(FrameFile()));
  EXPECT_EQ(nlohmann::json::parse(ReadFile(FrameFile()))["data"].size(), 2u);
}

// What the save did is kept for the run's report: the file written, no frame to write, or a file that could
// not be written and why (here its name is taken by a folder, as an earlier run's file would take it).
TEST_F(FrameDataTest, TheSaveRecordsWhetherItWroteCapturedNothingOrFailed) {
  using Kind = UIDebug::FrameDataOutcome::Kind;
  EXPECT_EQ(UIDebug::m_FrameDataOutcome.kind, Kind::NotSaved) << "nothing is reported before the save";
  PreferenceManager::m_SaveFrameData = true;
  struct Case {
    const char* what;
    int frames;
    bool blocked;  // the file's name is a folder
    Kind kind;
  };
  const Case cases[] = {
      {"frames stored", 2, false, Kind::Written},
      {"no frame stored", 0, false, Kind::NothingCaptured},
      {"the file cannot be written", 1, true, Kind::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PreferenceManager::m_StartSaveFrameTime.reset();
    UIDebug::m_FrameDataOutcome = {};
    UIDebug& overlay = *UIDebug::Instance();
    overlay.m_SavedFrameData = false;
    overlay.m_SaveFrameDataList.clear();
    for (int i = 0; i < c.frames; ++i)
      AddFrame(overlay, 10 + i, 1.0f);
    std::error_code ec;
    fs::remove_all(LogFolder(), ec);
    if (c.blocked) fs::create_directories(FrameFile());
    overlay.SaveFrameData();
    const auto& outcome = UIDebug::m_FrameDataOutcome;
    EXPECT_EQ(outcome.kind, c.kind);
    if (c.kind == Kind::NothingCaptured) {
      EXPECT_EQ(outcome.file, "");
      continue;
    }
    EXPECT_EQ(fs::path(outcome.file), FrameFile()) << "the outcome names the capture file";
    if (c.kind == Kind::Written) {
      EXPECT_TRUE(fs::is_regular_file(outcome.file));
      EXPECT_EQ(outcome.why, "");
    } else {
      EXPECT_FALSE(outcome.why.empty()) << "a failure says why";
      EXPECT_TRUE(fs::is_directory(FrameFile())) << "what held the name is left as it was";
    }
  }
}

TEST_F(FrameDataTest, EveryFrameTakesItsFloorFromTheOneVersionReadAtWriting) {
  PreferenceManager::m_SaveFrameData = true;
  UIDebug& overlay = *UIDebug::Instance();
  AddFrame(overlay, 1, 1.0f);
  AddFrame(overlay, 2, 1.0f);
  for (const auto& [version, floor, confidence] :
       {std::tuple{1, "3", "70"}, std::tuple{2, "5", "60"}, std::tuple{0, "3", "70"}}) {
    const auto document = nlohmann::json::parse(overlay.FrameDataText(version));
    for (const auto& frame : document["data"]) {
      EXPECT_EQ(frame["lbs"]["lbs_floor"], floor) << "version " << version;
      EXPECT_EQ(frame["lbs"]["lbs_floorConfidence"], confidence) << "version " << version;
    }
  }
}

TEST(FrameFileName, TheStartToTheMinuteNamesTheFile) {
  const auto start = WallClock::Breakdown(WallClock::TicksFromDate(2021, 4, 28, 14, 30, 59));
  EXPECT_EQ(UIDebug::FrameFileName(start), "Frames_202104281430");
  const auto early = WallClock::Breakdown(WallClock::TicksFromDate(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(UIDebug::FrameFileName(early), "Frames_202401020304") << "every part with its leading zeros";
}

TEST(FrameDataWriterTest, TextsOutsidePrintableAsciiAreWrittenAsFourDigitEscapes) {
  struct Case {
    std::string text;
    std::string written;
    const char* contract;
  } cases[] = {
      {"plain ~ text", "\"plain ~ text\"", "printable ASCII stays as it is"},
      {"a\"b\\c", "\"a\\\"b\\\\c\"", "the quote and the backslash are escaped"},
      {"\n\t\r\b\f", "\"\\u000a\\u0009\\u000d\\u0008\\u000c\"", "no short escapes"},
      {std::string("\x00\x1f", 2), "\"\\u0000\\u001f\"", "every control character"},
      {"\x7f", "\"\\u007f\"", "DEL too"},
      {"\xC3\xA9\xE5\xAE\x9A", "\"\\u00e9\\u5b9a\"", "non-ASCII text by its UTF-16 unit"},
      {"\xF0\x9F\x98\x80", "\"\\ud83d\\ude00\"", "beyond the basic plane: a surrogate pair"},
      // The plane boundary from both sides, and the last code point.
      {"\xEF\xBF\xBF", "\"\\uffff\"", "U+FFFF, the last of the basic plane, is one escape"},
      {"\xF0\x90\x80\x80", "\"\\ud800\\udc00\"", "U+10000, the first beyond it, is a surrogate pair"},
      {"\xF4\x8F\xBF\xBF", "\"\\udbff\\udfff\"", "U+10FFFF, the last code point, is a surrogate pair"},
      {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\"", "past U+10FFFF is not text"},
      {"\xC3", "\"\\ufffd\"", "a sequence cut off at the end"},
      {"\xFF"
       "a\xE5\xAE",
       "\"\\ufffda\\ufffd\\ufffd\"", "bytes that start or continue nothing"},
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\"", "an encoded surrogate is not text"},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\"", "an overlong form is not text"},
  };
  for (const Case& c : cases) {
    std::string out;
    FrameDataWriter::AppendString(out, c.text);
    EXPECT_EQ(out, c.written) << c.contract;
  }
  FrameDataWriter w;
  w.BeginObject();
  w.Key("a");
  w.BeginArray();
  w.Number(-9007199254740993);
  w.Bool(false);
  w.BeginObject();
  w.EndObject();
  w.EndArray();
  w.Key("b");
  w.String("");
  w.EndObject();
  EXPECT_EQ(w.text(), "{\"a\":[-9007199254740993,false,{}],\"b\":\"\"}") << "compact, in writing order";
}

}  // namespace
}  // namespace uitest
