// The navigation visit end to end (assets/sim/navigation-visit.json, played by the built vessa-sim as a
// separate process): after Tracking the host asks for a route to the hall door, which the business
// stand-in's "NAVI" transfer answers from the sample site's walkable graph. The walk loses tracking on the
// way (error 8, a re-plan once tracking is back), strays 6 m beside a leg (a re-plan) and arrives at the end
// of a final leg longer than 6 m. A destination outside the site ends the navigation with error 6. A quit on
// the way sends nothing more.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kVisit = fs::path(VESSA_SOURCE_DIR) / "assets/sim/navigation-visit.json";
constexpr double kLossFrom = 18.0, kLossTo = 19.5;  // the scenario's tracking loss (scenario seconds)
constexpr double kLegEast = 351200.0;               // the walk north runs along this easting

Json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return Json::parse(in, nullptr, false);
}

class NavigationVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch();
    visit_ = new SimVisit(SimVisit::Play(scratch_->dir() / "nav", {"--scenario", kVisit.string()}));
  }
  static void TearDownTestSuite() {
    delete visit_;
    delete scratch_;
  }
  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* visit_ = nullptr;
};

TEST_F(NavigationVisit, TheWalkIsGuidedToTheHallDoorAndArrivesOnce) {
  ASSERT_EQ(visit_->run.status, 0) << "the navigation visit's expectations must hold:\n"
                                   << visit_->run.output;
  const Json& s = visit_->summary;
  ASSERT_TRUE(s.is_object());
  const Json& n = s["navigation"];
  ASSERT_TRUE(n.is_object()) << "the summary reports the navigation";
  EXPECT_EQ(n["outcome"], "arrived");
  int completes = 0;
  for (const auto& m : n["messages"])
    completes += m["method"] == "navigationComplete";
  EXPECT_EQ(completes, 1) << "navigationComplete once";
  EXPECT_GT(n["progressMessages"].get<int>(), 100) << "progress every following frame";
  ASSERT_GE(n["routes"].size(), 1u);
  const Json& first = n["routes"][0];
  ASSERT_GE(first.size(), 2u);
  const auto& a = first[first.size() - 2];
  const auto& b = first[first.size() - 1];
  EXPECT_GT(std::hypot(b[0].get<double>() - a[0].get<double>(), b[1].get<double>() - a[1].get<double>()), 6.0)
      << "the route's final leg is longer than 6 m, and the walk still arrives";
  EXPECT_NE(visit_->run.output.find("navigation     arrived"), std::string::npos) << visit_->run.output;
  std::ifstream svg(scratch_->dir() / "nav" / "out" / "visit.svg");
  const std::string drawing((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_NE(drawing.find("class=\"route\""), std::string::npos) << "the drawing shows the route";
  EXPECT_NE(drawing.find("class=\"route-replanned\""), std::string::npos) << "and the routes re-planned away";
}

TEST_F(NavigationVisit, TheTrackingLossSendsError8AndTheWalkIsRePlannedAfterItAndAfterTheDetour) {
  ASSERT_TRUE(visit_->summary.is_object()) << visit_->run.output;
  const Json& n = visit_->summary["navigation"];
  ASSERT_TRUE(n.is_object());
  bool lossError = false;
  for (const auto& e : n["errors"]) {
    EXPECT_NE(e["code"], 19) << "no request series runs out of time";
    EXPECT_NE(e["code"], 18);
    if (e["code"] == 8 && e["t"].get<double>() >= kLossFrom && e["t"].get<double>() <= kLossTo + 0.1)
      lossError = true;
  }
  EXPECT_TRUE(lossError) << "error 8 during the loss: " << n["errors"].dump();
  EXPECT_GE(n["replans"].get<int>(), 2) << "one re-plan after the loss, one after the detour";
  ASSERT_GE(n["routes"].size(), 3u) << n["routes"].dump();
  // The loss happened on the way from the gate to the garden; the route asked for after it starts there.
  const auto& afterLoss = n["routes"][1][0];
  EXPECT_GT(afterLoss[1].get<double>(), 3456780.0) << "re-planned from beyond the gate";
  EXPECT_LT(afterLoss[1].get<double>(), 3456790.0);
  EXPECT_NEAR(afterLoss[0].get<double>(), kLegEast, 1.5);
  // The detour: a route asked for from well east of the walk north.
  bool fromTheDetour = false;
  for (std::size_t i = 2; i < n["routes"].size(); ++i)
    fromTheDetour = fromTheDetour || n["routes"][i][0][0].get<double>() - kLegEast > 4.0;
  EXPECT_TRUE(fromTheDetour) << n["routes"].dump();
}

TEST_F(NavigationVisit, ADestinationOutsideTheSiteEndsTheNavigationWithError6) {
  Json scenario = ReadJson(kVisit);
  for (auto& command : scenario["host"]["commands"])
    if (command["method"] == "startNavigation") command["args"] = {351400.0, 3456816.0, 4.0, "Far away"};
  scenario["sim"]["duration"] = 14;
  scenario["expect"]["hostMessages"] =
      Json::array({{{"method", "fireNavigationError"}, {"args", {6}}, {"count", 1}},
                   {{"method", "navigationComplete"}, {"absent", true}}});
  const SimVisit v = SimVisit::PlayScenario(scratch_->dir() / "far", scenario);
  ASSERT_EQ(v.run.status, 0) << v.run.output;
  const Json& n = v.summary["navigation"];
  ASSERT_TRUE(n.is_object());
  EXPECT_EQ(n["outcome"], "ended by error 6");
  EXPECT_EQ(n["routeRequests"], 1);
  EXPECT_TRUE(n["routes"].empty()) << "nothing was routed";
  EXPECT_EQ(n["progressMessages"], 0);
}

TEST_F(NavigationVisit, AQuitWhileTheWalkIsGuidedSendsNothingMore) {
  // The visit ends (the host quits the app) on the walk north through the garden. The quit stops the AR
  // session, whose pose then lies at the SLAM origin in the court: a following step after it would take
  // the user for gone from the route.
  constexpr double kQuit = 26.0;
  Json scenario = ReadJson(kVisit);
  scenario["sim"]["duration"] = kQuit;
  scenario["expect"].erase("hostMessages");
  const SimVisit v = SimVisit::PlayScenario(scratch_->dir() / "quit", scenario);
  ASSERT_EQ(v.run.status, 0) << v.run.output;
  const Json& n = v.summary["navigation"];
  ASSERT_TRUE(n.is_object());
  EXPECT_EQ(n["outcome"], "following the route") << "the visit ends while the walk is guided";
  ASSERT_FALSE(n["requests"].empty());
  for (const auto& r : n["requests"])
    EXPECT_LT(r["t"].get<double>(), kQuit) << "no route is asked for in the quit frame: " << r.dump();
  for (const auto& m : n["messages"])
    EXPECT_LT(m["t"].get<double>(), kQuit) << "nor a navigation message sent: " << m.dump();
}

}  // namespace
