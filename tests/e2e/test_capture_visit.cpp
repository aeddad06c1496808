// The capture visit end to end (assets/sim/capture-visit.json, played by the built vessa-sim as a separate
// process): the scenario's host asks for photos and recordings before and after the scan brings the session
// to Tracking, and one photo during a recording. Each photo must be a JPEG of the screen's size written
// under the run's data folder and reported a frame after it was asked for; each recording must send one
// frame per frame under one texture id; "setupOpenGL" comes once. The summary (text and JSON) lists them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/common/PhotoPixels.h"
#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kCaptureVisit = fs::path(VESSA_SOURCE_DIR) / "assets/sim/capture-visit.json";

class CaptureVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch;
    visit_ = new SimVisit(SimVisit::Play(scratch_->dir(), {"--scenario", kCaptureVisit.string()}));
    std::ifstream in(kCaptureVisit);
    scenario_ = new Json(Json::parse(in));
  }
  static void TearDownTestSuite() {
    delete visit_;
    delete scenario_;
    delete scratch_;
  }
  // Scenario times of the host's commands of `method`.
  static std::vector<double> CommandTimes(const std::string& method) {
    std::vector<double> times;
    for (const Json& c : (*scenario_)["host"]["commands"])
      if (c["method"] == method) times.push_back(c["t"].get<double>());
    return times;
  }
  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* visit_ = nullptr;
  static inline Json* scenario_ = nullptr;
};

TEST_F(CaptureVisit, PhotosAreJpegsUnderTheDataFolderReportedTheNextFrame) {
  const SimProcess& run = visit_->run;
  ASSERT_EQ(run.status, 0) << "the capture visit's expectations must hold:\n" << run.output;
  const Json& s = visit_->summary;
  ASSERT_TRUE(s["tracking"]["reached"].get<bool>()) << run.output;
  const Json& photos = s["capture"]["photos"];
  const std::vector<double> asked = CommandTimes("shootPhoto");
  ASSERT_EQ(photos.size(), asked.size()) << "one photo per request:\n" << s["capture"].dump(2);
  const fs::path data = fs::weakly_canonical(scratch_->dir() / "data");
  const double frame = 1.0 / 30.0;
  bool beforeTracking = false, whileTracking = false;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const Json& p = photos[i];
    SCOPED_TRACE(p.dump());
    EXPECT_TRUE(p["underDataFolder"].get<bool>())
        << "the JPEG is written under the run's data folder " << data;
    ASSERT_TRUE(p["bytes"].is_number()) << "the reported file exists";
    EXPECT_GT(p["bytes"].get<long long>(), 0);
    EXPECT_TRUE(fs::exists(p["path"].get<std::string>()));
    EXPECT_EQ(p["width"], 180) << "a JPEG of the screen's size";
    EXPECT_EQ(p["height"], 320);
    const double latency = p["t"].get<double>() - asked[i];
    EXPECT_GT(latency, 0.0);
    EXPECT_LE(latency, 3 * frame + 1e-6) << "the photo is taken on the frame after the request";
    (asked[i] < s["tracking"]["t"].get<double>() ? beforeTracking : whileTracking) = true;
  }
  EXPECT_TRUE(beforeTracking && whileTracking) << "both capture paths are played";
  EXPECT_NE(run.output.find("photo          " + photos[0]["path"].get<std::string>()), std::string::npos)
      << "the summary text lists the photo:\n"
      << run.output;
}

// The tracking stand-in streams its camera picture into the camera texture, so every photo shows the scene
// the phone films, upright on the portrait screen: the sky along the top, the site's facades across the
// middle, the ground below them (the watermark sits at the bottom), and nothing black.
TEST_F(CaptureVisit, EveryPhotoShowsTheSceneUprightNotBlack) {
  using Region = vessa::test::PhotoPixels::Region;
  ASSERT_EQ(visit_->run.status, 0) << visit_->run.output;
  const Json& photos = visit_->summary["capture"]["photos"];
  ASSERT_FALSE(photos.empty());
  for (const Json& p : photos) {
    SCOPED_TRACE(p.dump());
    const auto photo = vessa::test::PhotoPixels::Read(p["path"].get<std::string>());
    ASSERT_TRUE(photo.has_value()) << "the photo is a picture";
    EXPECT_GT(photo->Share(0.0, 0.06, {Region::Sky}), 0.9) << "the sky along the top";
    EXPECT_GT(photo->Share(0.2, 0.5, {Region::Facade, Region::Window}), 0.9)
        << "the facades across the middle";
    EXPECT_GT(photo->Share(0.65, 0.85, {Region::Ground}), 0.9) << "the ground below them";
    int black = 0;
    for (int y = 0; y < photo->height(); ++y)
      for (int x = 0; x < photo->width(); ++x) {
        const auto c = photo->Rgb(x, y);
        black += c[0] < 16 && c[1] < 16 && c[2] < 16 ? 1 : 0;
      }
    EXPECT_LT(black, photo->width() * photo->height() / 100) << "the camera picture, not a black screen";
  }
}

TEST_F(CaptureVisit, RecordingsSendOneFramePerFrameUnderOneTextureId) {
  const Json& s = visit_->summary;
  ASSERT_FALSE(s.is_null()) << visit_->run.output;
  EXPECT_EQ(s["capture"]["setupOpenGL"], 1) << "the host is told once to set up its side";
  EXPECT_EQ(s["capture"]["framesOutsideRecording"], 0) << "no frame is sent outside a recording";
  const Json& recordings = s["capture"]["recordings"];
  const std::vector<double> starts = CommandTimes("startRecord");
  const std::vector<double> ends = CommandTimes("endRecord");
  ASSERT_EQ(recordings.size(), starts.size()) << s["capture"].dump(2);
  for (std::size_t i = 0; i < recordings.size(); ++i) {
    const Json& r = recordings[i];
    SCOPED_TRACE(r.dump());
    ASSERT_TRUE(r["end"].is_number()) << "the recording was stopped";
    EXPECT_EQ(r["width"], 180);
    EXPECT_EQ(r["height"], 320);
    // Frames are counted from the system's "startRecord" to its "stopRecord", one per frame.
    const double frames = (r["end"].get<double>() - r["start"].get<double>()) * 30.0;
    EXPECT_NEAR(r["frames"].get<double>(), frames, 1.5) << "one \"sendTexture\" per frame";
    EXPECT_NEAR(r["frames"].get<double>(), (ends[i] - starts[i]) * 30.0, 3.0);
    ASSERT_EQ(r["textureIds"].size(), 1u) << "the texture id is stable for the recording";
    EXPECT_GT(r["textureIds"][0].get<int>(), 0);
  }
  EXPECT_NE(visit_->run.output.find("recording      "), std::string::npos) << visit_->run.output;
  EXPECT_NE(
      visit_->run.output.find("texture id " + std::to_string(recordings[0]["textureIds"][0].get<int>())),
      std::string::npos)
      << visit_->run.output;
}

}  // namespace
