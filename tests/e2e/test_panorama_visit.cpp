// The panorama visit end to end (assets/sim/panorama-visit.json, played by the built vessa-sim as a separate
// process): a tap on the court's video screen opens the full-screen video with the screen's full-screen
// address and a tap on the panel's close button closes it; the host then pre-downloads a panorama picture
// from the content stand-in, shows it (at once, from the held picture), hides it, shows another address
// (loaded, not the held picture), closes and releases. The summary lists the panorama states and the
// video's shown and closed times, and the scenario's host-message expectations hold.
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

}  // namespace
