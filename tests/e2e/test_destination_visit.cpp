// The destination visit end to end (assets/sim/destination-visit.json, played by the built vessa-sim as a
// separate process): after Tracking the walk passes the gate and taps the hall's sign ("signclickevent"),
// which opens the building page of the hall, a point of interest of the business stand-in's list for the
// sample site. The tap on the page's navigate button sends the analytics event and then asks the host to
// navigate ("tuneUpNavigate"); the host stand-in answers with its start-navigation command, and the route
// from the walkable graph leads the walk to the hall door, where it arrives once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kVisit = fs::path(VESSA_SOURCE_DIR) / "assets/sim/destination-visit.json";

class DestinationVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch();
    visit_ = new SimVisit(SimVisit::Play(scratch_->dir() / "dest", {"--scenario", kVisit.string()}));
  }
  static void TearDownTestSuite() {
    delete visit_;
    delete scratch_;
  }
  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* visit_ = nullptr;
};

TEST_F(DestinationVisit, TheSignsPageAsksTheHostAndTheNavigationArrivesAtTheHall) {
  ASSERT_EQ(visit_->run.status, 0) << "the destination visit's expectations must hold:\n"
                                   << visit_->run.output;
  const Json& s = visit_->summary;
  ASSERT_TRUE(s.is_object());

  const Json& taps = s["content"]["taps"];
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_EQ(taps[0]["method"], "signclickevent") << "the first tap hits the hall's sign";
  EXPECT_EQ(taps[0]["args"], "hall");
  EXPECT_EQ(taps[0]["handler"], "UILobby.ShowDestinationInfo");
  EXPECT_EQ(taps[1]["made"], true) << "the page's navigate button was shown to be pressed";

  const Json& panels = s["panels"];
  ASSERT_TRUE(panels.is_object()) << "the summary lists the panels shown:\n" << visit_->run.output;
  ASSERT_EQ(panels["shown"].size(), 1u);
  EXPECT_EQ(panels["shown"][0]["page"], "Common");
  EXPECT_EQ(panels["shown"][0]["title"], "大殿") << "the cloud list's hall, not a built-in destination";
  EXPECT_GE(panels["shown"][0]["t"].get<double>(), taps[0]["t"].get<double>());
  const Json& events = panels["events"];
  ASSERT_EQ(events.size(), 2u) << events.dump();
  EXPECT_EQ(events[0]["kind"], "setProductEvent");
  EXPECT_EQ(events[0]["value"], "1021");
  EXPECT_EQ(events[1]["kind"], "tuneUpNavigate");
  EXPECT_EQ(events[1]["value"], "大殿");
  EXPECT_LE(events[0]["t"].get<double>(), events[1]["t"].get<double>());

  const Json& n = s["navigation"];
  ASSERT_TRUE(n.is_object());
  EXPECT_EQ(n["outcome"], "arrived");
  EXPECT_EQ(n["routeRequests"], 1) << "the straight walk to the hall is never taken for leaving the route";
  EXPECT_EQ(n["replans"], 0);
  ASSERT_GE(n["routes"].size(), 1u);
  const Json& end = n["routes"][0].back();
  EXPECT_NEAR(end[0].get<double>(), 351200.0, 0.01) << "the route leads to the point of interest";
  EXPECT_NEAR(end[1].get<double>(), 3456816.0, 0.01);
  int completes = 0;
  for (const auto& m : n["messages"])
    completes += m["method"] == "navigationComplete";
  EXPECT_EQ(completes, 1);
  EXPECT_NE(visit_->run.output.find("panel event    tuneUpNavigate \"大殿\""), std::string::npos)
      << visit_->run.output;
}

}  // namespace
