// The navigation's part of the main job's summary: null in the JSON and absent from the text when the visit
// asked for no route; otherwise the outcome, requests, re-plans, errors, messages and routes in both, and the
// routes in the drawing (the last one solid, those re-planned away dashed).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/SimReport.h"
#include "app/SimSvg.h"

namespace {

using vessa::app::SimNavigation;
using vessa::app::SimReport;
using vessa::app::SimSummary;

SimNavigation Walked() {
  SimNavigation n;
  n.outcome = "arrived";
  n.routeRequests = 3;
  n.replans = 2;
  n.errors = {{8, 18.1, 543}};
  n.progressMessages = 600;
  n.messages = {{35.0, "navigationComplete", "35.000 navigationComplete()"}};
  n.routes = {{{351200, 3456770}, {351200, 3456816}},
              {{351206, 3456801}, {351200, 3456806}, {351200, 3456816}}};
  return n;
}

TEST(NavigationSummary, IsNullWithoutANavigationAndComplete) {
  SimSummary none;
  EXPECT_TRUE(SimReport::ToJson(none)["navigation"].is_null()) << "no route asked: null, not an empty record";

  SimSummary walked;
  walked.navigation = Walked();
  const auto j = SimReport::ToJson(walked)["navigation"];
  EXPECT_EQ(j["outcome"], "arrived");
  EXPECT_EQ(j["routeRequests"], 3);
  EXPECT_EQ(j["replans"], 2);
  ASSERT_EQ(j["errors"].size(), 1u);
  EXPECT_EQ(j["errors"][0]["code"], 8);
  EXPECT_EQ(j["messages"][0]["method"], "navigationComplete");
  ASSERT_EQ(j["routes"].size(), 2u);
  EXPECT_EQ(j["routes"][1][0][0], 351206.0);

  std::ostringstream out;
  SimReport report(out, false);
  report.Summary(walked);
  EXPECT_NE(out.str().find("navigation     arrived; 3 route requests, 2 re-plans; errors 8 at 18.100 s; "
                           "600 progress messages"),
            std::string::npos)
      << out.str();
  std::ostringstream quiet;
  SimReport(quiet, false).Summary(none);
  EXPECT_EQ(quiet.str().find("navigation     "), std::string::npos) << "no navigation line without a route";
}

TEST(NavigationSummary, TheDrawingShowsTheRoutes) {
  vessa::app::SimSvgInput input;
  input.routes = Walked().routes;
  const std::string svg = vessa::app::SimSvg::Render(input);
  EXPECT_NE(svg.find("class=\"route-replanned\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"route\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"route-end\""), std::string::npos);
  EXPECT_NE(svg.find("route (dashed: re-planned)"), std::string::npos) << "the legend names it";
}

}  // namespace
