// The main job's account of photos and recordings, from the host messages as they arrive: a photo's file is
// looked at on disk (its size, its picture size and mean colour, whether it lies under the data folder; a
// missing file is said to be missing), a recording counts the frames sent between its start and its stop and
// the texture ids they named (a start while it runs starts it again: one recording, not two overlapping
// ones), frames sent outside a recording are counted apart, and every "setupOpenGL" is counted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/SimCapture.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/PixelBuffer.h"
#include "standins/host/MessageHub.h"

namespace {

namespace fs = std::filesystem;
using platform::host::HostArgs;
using platform::host::HostValue;

standins::host::HostMessage Message(double t, std::string method, HostArgs args = {}) {
  standins::host::HostMessage m;
  m.time = t;
  m.method = std::move(method);
  m.args = std::move(args);
  return m;
}

class CaptureSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vessa-capture-summary-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(CaptureSummaryTest, PhotosAndRecordingsAsTheHostReceivedThem) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data / "photos");
  const fs::path inside = data / "photos" / "a.jpg";
  {
    platform::render::PixelBuffer picture(8, 6, platform::render::TextureFormat::RGB24);
    picture.Fill({0.8f, 0.4f, 0.2f, 1.0f});
    const std::vector<std::uint8_t> jpeg = platform::render::ImageCodec::EncodeJpeg(picture);
    std::ofstream(inside, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  }
  const fs::path outside = dir_ / "elsewhere.jpg";
  std::ofstream(outside) << "not a picture";

  vessa::app::SimCapture capture;
  for (const auto& m :
       {Message(0.5, "setupOpenGL"),
        Message(0.6, "sendTexture", {HostValue::Int(9)}),  // before any recording
        Message(1.0, "startRecord", {HostValue::Int(180), HostValue::Int(320)}),
        Message(1.0, "sendTexture", {HostValue::Int(4)}),
        // The system starts the one recording again: still one recording.
        Message(1.05, "startRecord", {HostValue::Int(180), HostValue::Int(320)}),
        Message(1.1, "taskComplete", {HostValue::Int(0), HostValue::Text(inside.string())}),
        Message(1.1, "sendTexture", {HostValue::Int(4)}), Message(1.2, "sendTexture", {HostValue::Int(5)}),
        Message(1.3, "stopRecord"), Message(1.4, "sendTexture", {HostValue::Int(5)}),  // after the stop
        Message(2.0, "taskComplete", {HostValue::Int(1), HostValue::Text("/r.mp4")}),
        Message(3.0, "taskComplete", {HostValue::Int(0), HostValue::Text(outside.string())}),
        Message(4.0, "taskComplete", {HostValue::Int(0), HostValue::Text((dir_ / "gone.jpg").string())}),
        Message(5.0, "startRecord", {HostValue::Int(320), HostValue::Int(180)})})
    capture.Seen(m);
  const vessa::app::SimCaptureSummary s = capture.Finish(data);

  EXPECT_EQ(s.setupOpenGL, 1);
  EXPECT_EQ(s.framesOutsideRecording, 2) << "frames before a start and after a stop belong to no recording";
  ASSERT_EQ(s.photos.size(), 3u) << "recordings' completions (task 1) are not photos";
  EXPECT_EQ(s.photos[0].bytes, fs::file_size(inside));
  EXPECT_EQ(s.photos[0].width, 8);
  EXPECT_EQ(s.photos[0].height, 6);
  EXPECT_TRUE(s.photos[0].underDataFolder);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(s.photos[0].colour[c], (std::array<int, 3>{204, 102, 51})[c], 3)
        << "the photo's mean colour, channel " << c << " (what it shows, JPEG aside)";
  EXPECT_TRUE(s.photos[1].bytes.has_value());
  EXPECT_EQ(s.photos[1].width, 0) << "a file that is not a JPEG has no picture size";
  EXPECT_FALSE(s.photos[1].underDataFolder);
  EXPECT_FALSE(s.photos[2].bytes.has_value()) << "a reported photo with no file is shown as missing";

  ASSERT_EQ(s.recordings.size(), 2u) << "a recording started again while it runs is one recording, not two";
  EXPECT_EQ(s.recordings[0].startedAgain, (std::vector<double>{1.05}));
  EXPECT_EQ(s.recordings[0].frames, 3);
  EXPECT_EQ(s.recordings[0].textureIds, (std::vector<std::int32_t>{4, 5})) << "every id named, in order";
  EXPECT_EQ(s.recordings[0].end, 1.3);
  EXPECT_EQ(s.recordings[0].width, 180);
  EXPECT_FALSE(s.recordings[1].end.has_value()) << "still recording at the end";

  const std::string text = s.Text();
  EXPECT_NE(text.find("photo          " + inside.string() + " at 1.100 s, "), std::string::npos) << text;
  EXPECT_NE(text.find("8 x 6, mean colour "), std::string::npos) << text;
  EXPECT_NE(text.find("no such file"), std::string::npos) << text;
  EXPECT_NE(
      text.find("recording      1.000 s to 1.300 s, 180 x 320, 3 frames, texture id 4, 5; started again "
                "at 1.050 s"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("recording      5.000 s to the end"), std::string::npos) << text;
  const auto json = s.ToJson();
  EXPECT_EQ(json["photos"][2]["bytes"], nullptr);
  EXPECT_EQ(json["recordings"][1]["end"], nullptr);
  EXPECT_EQ(json["recordings"][0]["textureIds"], (nlohmann::ordered_json{4, 5}));
}

}  // namespace
