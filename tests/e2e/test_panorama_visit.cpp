// The panorama visit end to end (assets/sim/panorama-visit.json, played by the built vessa-sim as a separate
// process): a tap on the court's video screen opens the full-screen video with the screen's full-screen
// address and a tap on the panel's close button closes it; the host then pre-downloads a panorama picture
// from the content stand-in, shows it (at once, from the held picture), hides it, shows another address
// (loaded, not the held picture), closes and releases; a photo is taken while each panorama is open and a
// recording runs while the second is. The summary lists the panorama states, the video's shown and closed
// times, the photos (of the panoramas the user saw) and the recording's frames, and the scenario's
// host-message expectations hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kPanoramaVisit = fs::path(VESSA_SOURCE_DIR) / "assets/sim/panorama-visit.json";

class PanoramaVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch();
    visit_ = new SimVisit(SimVisit::Play(scratch_->dir(), {"--scenario", kPanoramaVisit.string()}));
  }
  static void TearDownTestSuite() {
    delete visit_;
    delete scratch_;
  }
  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* visit_ = nullptr;
};

TEST_F(PanoramaVisit, TheVisitsExpectationsHold) {
  ASSERT_EQ(visit_->run.status, 0) << "the panorama visit's expectations must hold:\n" << visit_->run.output;
  ASSERT_TRUE(visit_->summary.is_object()) << visit_->run.output;
  EXPECT_EQ(visit_->summary["expectations"]["held"], true) << visit_->summary["expectations"].dump();
}

TEST_F(PanoramaVisit, ATapOnTheScreenOpensTheFullScreenVideoAndItsCloseButtonClosesIt) {
  ASSERT_TRUE(visit_->summary.is_object()) << visit_->run.output;
  const Json& taps = visit_->summary["content"]["taps"];
  ASSERT_EQ(taps.size(), 2u) << taps.dump();
  EXPECT_EQ(taps[0]["object"], "screen_intro") << "the first tap hits the court's screen";
  EXPECT_EQ(taps[0]["handler"], "VideoPlayController.play2dVideo") << "and reaches the full-screen player";
  EXPECT_EQ(taps[1]["made"], true) << "the close button is shown while the video plays";
  EXPECT_EQ(taps[1]["ui"], "Button");

  const Json& video = visit_->summary["media"]["video"];
  ASSERT_EQ(video["shown"].size(), 1u) << video.dump();
  ASSERT_EQ(video["closed"].size(), 1u) << video.dump();
  const double shown = video["shown"][0];
  const double closed = video["closed"][0];
  EXPECT_GE(shown, taps[0]["t"].get<double>());
  EXPECT_LE(shown, taps[0]["t"].get<double>() + 0.2) << "the video opens with the tap";
  EXPECT_GE(closed, taps[1]["t"].get<double>());
  EXPECT_LE(closed, taps[1]["t"].get<double>() + 0.2) << "and closes with the close button";
  const std::string url = video["urls"][0];
  EXPECT_NE(url.find("video/intro_hd.mp4"), std::string::npos) << "the screen's full-screen address: " << url;
  EXPECT_NE(visit_->run.output.find("full-screen    shown 14."), std::string::npos) << visit_->run.output;
}

TEST_F(PanoramaVisit, TheHostsPanoramaCommandsGoThroughTheirStates) {
  ASSERT_TRUE(visit_->summary.is_object()) << visit_->run.output;
  const Json& changes = visit_->summary["media"]["panorama"];
  std::vector<std::string> states;
  for (const auto& c : changes)
    states.push_back(c["state"]);
  // 21 s: the pre-downloaded picture shows at once; 23 s: status 0 hides; 24 s: another address loads its own
  // picture before it shows; 27 s: the host's close hides.
  EXPECT_EQ(states, (std::vector<std::string>{"Shown", "Hidden", "Loading", "Shown", "Hidden"}))
      << changes.dump();
  ASSERT_EQ(changes.size(), 5u);
  const double times[] = {21.0, 23.0, 24.0, 24.0, 27.0};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_GE(changes[i]["t"].get<double>(), times[i]) << i;
    EXPECT_LE(changes[i]["t"].get<double>(), times[i] + 1.0) << i;
  }
  EXPECT_NE(visit_->run.output.find("panorama       Shown 21."), std::string::npos) << visit_->run.output;
}

TEST_F(PanoramaVisit, PhotosAndARecordingWhileAPanoramaIsOpenShowThePanorama) {
  ASSERT_TRUE(visit_->summary.is_object()) << visit_->run.output;
  const Json& capture = visit_->summary["capture"];
  const Json& photos = capture["photos"];
  ASSERT_EQ(photos.size(), 2u) << "a photo while each panorama is open:\n" << capture.dump(2);
  // 22 s: "gugong2" (a blue sky) is open; 25.5 s: "beta" (an orange one). Each photo is taken on the frame
  // after its request and shows the panorama on the screen, not the camera picture behind it.
  const double asked[] = {22.0, 25.5};
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& p = photos[i];
    SCOPED_TRACE(p.dump());
    EXPECT_GT(p["t"].get<double>(), asked[i]);
    EXPECT_LE(p["t"].get<double>(), asked[i] + 0.1) << "the photo is not held back until the panorama closes";
    EXPECT_EQ(p["width"], 180);
    EXPECT_EQ(p["height"], 320);
  }
  const auto colour = [&](std::size_t i, std::size_t c) { return photos[i]["colour"][c].get<int>(); };
  EXPECT_GT(colour(0, 2), colour(0, 1)) << "the photo of the blue panorama is blue: " << photos[0].dump();
  EXPECT_GT(colour(0, 1), colour(0, 0));
  EXPECT_GT(colour(1, 0), colour(1, 1)) << "the photo of the orange panorama is orange: " << photos[1].dump();
  EXPECT_GT(colour(1, 1), colour(1, 2));

  const Json& recordings = capture["recordings"];
  ASSERT_EQ(recordings.size(), 1u) << capture.dump(2);
  const Json& r = recordings[0];
  const double seconds = r["end"].get<double>() - r["start"].get<double>();
  EXPECT_NEAR(r["frames"].get<double>(), seconds * 30.0, 1.0)
      << "the recording sends one frame per frame while the panorama is up: " << r.dump();
  EXPECT_EQ(r["textureIds"].size(), 1u);
  EXPECT_EQ(capture["framesOutsideRecording"], 0);
  EXPECT_NE(visit_->run.output.find("recording      25.000 s to 26.300 s, 180 x 320, "), std::string::npos)
      << visit_->run.output;
}

}  // namespace
