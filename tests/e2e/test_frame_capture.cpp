// vessa-sim --frame-data end to end: the sample visit with frame capture switched on writes the capture file
// at quit under the data folder (Download/Log/Frames_<start>.txt), the summary (text and JSON) names it,
// and the file holds the frames of the visit from Ready on, in order, with the localisation answers matched
// to the frames of their requests. Without the option no file is written and the summary says nothing. A
// capture that cannot be written fails the visit, and the summary names no file as the run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(FrameCaptureVisit, TheSampleVisitWithFrameDataWritesTheFileTheSummaryNames) {
  SimScratch scratch;
  ASSERT_FALSE(scratch.dir().empty());
  const SimVisit visit = SimVisit::Play(scratch.dir() / "on", {"--frame-data"});
  ASSERT_EQ(visit.run.status, 0) << visit.run.output;
  ASSERT_TRUE(visit.summary.is_object()) << visit.run.output;
  ASSERT_TRUE(visit.summary.contains("frameData")) << "the summary reports the capture";
  EXPECT_EQ(visit.summary["frameData"]["capture"], true);
  ASSERT_TRUE(visit.summary["frameData"]["file"].is_string()) << visit.run.output;
  const fs::path file = visit.summary["frameData"]["file"].get<std::string>();
  const fs::path logFolder = scratch.dir() / "on" / "data" / "Download" / "Log";
  EXPECT_EQ(fs::weakly_canonical(file.parent_path()), fs::weakly_canonical(logFolder))
      << "written under the data folder's log folder";
  EXPECT_EQ(file.filename().string().rfind("Frames_", 0), 0u);
  EXPECT_EQ(file.extension(), ".txt");
  EXPECT_NE(visit.run.output.find("frame data     " + file.string()), std::string::npos)
      << "the printed summary names the file:\n"
      << visit.run.output;

  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  ASSERT_FALSE(bytes.empty());
  for (unsigned char c : bytes)
    ASSERT_TRUE(c >= 32 && c <= 126) << "the file is printable ASCII only";
  EXPECT_EQ(bytes.find(": "), std::string::npos) << "compact";
  const Json document = Json::parse(bytes);
  std::vector<std::string> keys;
  for (const auto& [key, value] : document.items())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"worldinfo", "currentMillis", "userID", "data"}));
  const Json& frames = document["data"];
  ASSERT_GT(frames.size(), 30u) << "one frame per frame from Ready on";
  std::int64_t previous = 0;
  int answered = 0;
  for (const auto& frame : frames) {
    EXPECT_GE(frame["timeStamp"].get<std::int64_t>(), previous) << "in capture order";
    previous = frame["timeStamp"].get<std::int64_t>();
    EXPECT_EQ(frame["gps"].size(), 6u);
    EXPECT_EQ(frame["imu"].size(), 8u);
    if (frame.contains("quorReceiveData")) {
      ++answered;
      EXPECT_GT(frame["quorReceiveData"]["downLoadTime"].get<std::int64_t>(),
                frame["timeStamp"].get<std::int64_t>())
          << "an answer arrives after its request's frame";
    }
  }
  EXPECT_GE(answered, 1) << "the visit's localisation answers are matched to their request frames";

  const SimVisit off = SimVisit::Play(scratch.dir() / "off");
  ASSERT_EQ(off.run.status, 0) << off.run.output;
  EXPECT_FALSE(off.summary.contains("frameData"));
  const fs::path offLog = scratch.dir() / "off" / "data" / "Download" / "Log";
  if (fs::exists(offLog)) {
    for (const auto& entry : fs::directory_iterator(offLog)) {
      EXPECT_NE(entry.path().filename().string().rfind("Frames_", 0), 0u)
          << "no capture file without the option";
    }
  }
  EXPECT_EQ(off.run.output.find("frame data"), std::string::npos);

  // The same visit again over the same data folder, where its capture file's name is now taken by a folder
  // (what an earlier run left there, or a disk that refuses the write): the capture is not written, and the
  // visit must say so and fail instead of naming what it found there as its own file.
  fs::remove(file);
  fs::create_directories(file);
  const SimVisit blocked = SimVisit::Play(scratch.dir() / "on", {"--frame-data"});
  EXPECT_EQ(blocked.run.status, 1) << "a capture asked for and not written fails the visit:\n"
                                   << blocked.run.output;
  ASSERT_TRUE(blocked.summary.is_object()) << blocked.run.output;
  EXPECT_EQ(blocked.summary["frameData"]["outcome"], "failed");
  EXPECT_TRUE(blocked.summary["frameData"]["file"].is_null()) << "no file is named as this run's";
  ASSERT_TRUE(blocked.summary["frameData"]["error"].is_string());
  EXPECT_NE(blocked.summary["frameData"]["error"].get<std::string>().find(file.string()), std::string::npos)
      << "the failure names the file it could not write";
  EXPECT_NE(blocked.run.output.find("frame data     not written: " + file.string()), std::string::npos)
      << blocked.run.output;
  EXPECT_EQ(visit.summary["frameData"]["outcome"], "written") << "the first run wrote its file";
}

}  // namespace
