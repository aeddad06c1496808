// Every outcome of a route answer, played end to end: the navigation visit (assets/sim/navigation-visit.json)
// with its route stand-in scripted by the scenario's "cloud.navigation.answers", one navigation after
// another, each meeting one answer: results "1" to "4", an empty path, a path of (-1, -1, -1) points, a
// malformed answer, no "path", a network failure and an HTTP failure before a delayed route. The summary
// must give each navigation its own outcome, from what the system asked, was told and did, and the host the
// errors each answer calls for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kVisit = fs::path(VESSA_SOURCE_DIR) / "assets/sim/navigation-visit.json";
// The second coordinate of the destination that Start sends; the second test expects to read it
// back as to[1] of the requests, compared exactly.
constexpr double kHallN = 3456816.0;

// One entry of the scenario's host.commands. A command without arguments, such as startScan, still
// carries "args", as an empty array.
Json Command(double t, const char* method, Json args = Json::array()) {
  return Json{{"t", t}, {"method", method}, {"args", std::move(args)}};
}

// The starts share one destination and differ only in time and title, so a difference in outcome
// comes from the scripted answer or from a navigation already active, not from the place asked
// for. The title is what ties a row of the summary to its command.
Json Start(double t, const std::string& title) {
  return Command(t, "startNavigation", {351200.0, kHallN, 4.0, title});
}

// The visit with the two summary lists the tests index into. Both lists stay null when the summary
// has no navigation object; a null has size 0, so the size assertions stop a test before it
// indexes.
struct Played {
  SimVisit visit;
  Json rows;      // summary.navigation.navigations
  Json requests;  // summary.navigation.requests
};

// The visit is played once and the tests only read its result. Answers, commands and expected rows
// are matched by position, so adding or moving an entry in one of these lists shifts the indices
// used in the others.
class RouteAnswers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch();
    std::ifstream in(kVisit);
    Json s = Json::parse(in);
    // Must lie past the last command, the endNavigation at 20.5.
    s["sim"]["duration"] = 21;
    // Route requests take these in order. The first eight entries serve one navigation each; the
    // last three all go to "failures, then a route", which asks again after each failure. The
    // refused "while following" takes none. Result 2 is a number here and the others are strings,
    // yet the summary is expected to show it quoted like them.
    s["cloud"]["navigation"]["answers"] = Json::array({{{"result", "1"}},
                                                       {{"result", 2}},
                                                       {{"result", "3"}},
                                                       {{"result", "4"}},
                                                       {{"path", "empty"}},
                                                       {{"path", "minusOne"}},
                                                       {{"malformed", "not a route answer"}},
                                                       {{"path", "missing"}},
                                                       {{"failure", "network"}},
                                                       {{"failure", "http"}, {"status", 503}},
                                                       {{"route", true}, {"delaySeconds", 1}}});
    // The empty path and the minusOne path leave a navigation stalled, so each needs an
    // endNavigation before the next start, which would otherwise be refused. The last route is
    // asked for at about 17, 18 and 19 s and delayed by 1 s, so it arrives near 20 s, shortly
    // before the end at 20.5.
    s["host"]["commands"] = Json::array(
        {Command(3.0, "startScan"), Start(9.0, "start outside"), Start(10.0, "destination outside"),
         Start(11.0, "server failed"), Start(12.0, "too near"), Start(13.0, "empty path"),
         Command(13.5, "endNavigation"), Start(14.0, "minus one"), Command(14.5, "endNavigation"),
         Start(15.0, "malformed"), Command(15.5, "endNavigation"), Start(16.0, "no path"),
         Start(17.0, "failures, then a route"), Start(17.5, "while following"),
         Command(20.5, "endNavigation")});
    // Tracking is due by 9 s because the first navigation starts then. Error 6 is expected twice,
    // for results 2 and 3, and the interrupt twice, for the malformed answer and the missing path.
    // Error 16 belongs to the network failure and 18 to the start at 17.5.
    s["expect"] = Json{
        {"tracking", {{"before", 9}}},
        {"hostMessages", Json::array({{{"method", "fireNavigationError"}, {"args", {5}}, {"count", 1}},
                                      {{"method", "fireNavigationError"}, {"args", {6}}, {"count", 2}},
                                      {{"method", "fireNavigationError"}, {"args", {7}}, {"count", 1}},
                                      {{"method", "navigationInterrupt"}, {"count", 2}},
                                      {{"method", "fireNavigationError"}, {"args", {16}}, {"count", 1}},
                                      {{"method", "fireNavigationError"}, {"args", {18}}, {"count", 1}}})}};
    played_ = new Played{SimVisit::PlayScenario(scratch_->dir() / "answers", s), {}, {}};
    if (played_->visit.summary.is_object() && played_->visit.summary["navigation"].is_object()) {
      played_->rows = played_->visit.summary["navigation"]["navigations"];
      played_->requests = played_->visit.summary["navigation"]["requests"];
    }
  }
  static void TearDownTestSuite() {
    delete played_;
    delete scratch_;
  }
  // Kept until the suite ends, because a test still opens the drawing in its out folder.
  static inline SimScratch* scratch_ = nullptr;
  static inline Played* played_ = nullptr;
};

TEST_F(RouteAnswers, EachAnswerGivesItsNavigationItsOutcome) {
  const SimVisit& v = played_->visit;
  ASSERT_EQ(v.run.status, 0) << "the host hears the errors each answer calls for:\n" << v.run.output;
  const Json& rows = played_->rows;
  const struct {
    const char* title;
    const char* outcome;
  } expected[] = {{"start outside", "ended by error 5"},
                  {"destination outside", "ended by error 6"},
                  {"server failed", "ended by error 6"},
                  {"too near", "ended by error 7"},
                  {"empty path", "ended by the host (stalled: no usable route)"},
                  {"minus one", "ended by the host (stalled: no usable route)"},
                  {"malformed", "interrupted"},
                  {"no path", "interrupted"},
                  {"failures, then a route", "ended by the host (following the route)"},
                  {"while following", "refused (error 18: a navigation was active)"}};
  // Fatal, since the loop and the fixed index 8 below need all ten rows. The refused start counts
  // as a row too.
  ASSERT_EQ(rows.size(), std::size(expected)) << "one row a navigation:\n" << rows.dump(2);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(rows[i]["title"], expected[i].title);
    EXPECT_EQ(rows[i]["outcome"], expected[i].outcome) << "navigation " << i << ": " << rows[i].dump();
  }
  // Row 8 is "failures, then a route". The bound is a minimum, which leaves room for further
  // requests while the route is followed.
  EXPECT_GE(rows[8]["routeRequests"].get<int>(), 3)
      << "a network and an HTTP failure, each followed a second later by the next attempt, then the route";
  EXPECT_GE(rows[8]["routes"].get<int>(), 1) << "the delayed route is drawn";
  EXPECT_EQ(v.summary["navigation"]["outcome"], "ended by the host (following the route)")
      << "the visit's outcome is its last navigation's that was not refused";
}

TEST_F(RouteAnswers, TheSummaryShowsWhatTheSystemAskedAndWasTold) {
  const Json& requests = played_->requests;
  // Eight navigations with one request each and three attempts by the ninth make 11.
  ASSERT_GE(requests.size(), 11u) << requests.dump(2);
  const char* answers[] = {"result \"1\"",       "result \"2\"",  "result \"3\"",
                           "result \"4\"",       "an empty path", "no usable point (3 of (-1, -1, -1))",
                           "not a route answer", "no path"};
  // Here the request index equals the navigation index. The outcome tells only whether the
  // exchange went through, so even a malformed answer is a "success"; what it contained stands
  // under "answer".
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    EXPECT_EQ(requests[i]["outcome"], "success") << i;
    EXPECT_EQ(requests[i]["answer"], answers[i]) << i;
    EXPECT_EQ(requests[i]["via"], "cloud");
    ASSERT_TRUE(requests[i]["to"].is_array());
    EXPECT_EQ(requests[i]["to"][1], kHallN) << "the destination the system asked for";
  }
  // rfind with position 0 tests for a prefix, leaving the rest of the text free.
  EXPECT_EQ(requests[8]["outcome"].get<std::string>().rfind("network error", 0), 0u) << requests[8].dump();
  EXPECT_EQ(requests[9]["outcome"], "http error 503");
  EXPECT_EQ(requests[10]["outcome"], "success");
  EXPECT_EQ(requests[10]["answer"].get<std::string>().rfind("a route of ", 0), 0u) << requests[10].dump();
  // Counts the errors with code 17, the HTTP one. The HTTP failure follows the network failure by
  // about a second, well inside the 5 s.
  int http = 0;
  for (const Json& e : played_->visit.summary["navigation"]["errors"])
    http += e["code"] == 17;
  EXPECT_EQ(http, 0) << "an HTTP error within 5 s of a network error is not sent: both share one time stamp";
  // A drawing that cannot be opened reads as an empty string, so the search below fails then too.
  std::ifstream svg(scratch_->dir() / "answers" / "out" / "visit.svg");
  const std::string drawing((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_NE(drawing.find("class=\"route\""), std::string::npos) << "the drawing shows the route drawn";
}

// Each case breaks one rule: a result beyond "4", an unknown path kind, a status on a network
// failure, two kinds of answer in one entry, a negative delay. The second case puts a good entry
// first, so its [1] shows that the message names the position of the bad one.
TEST(RouteAnswerScript, AMalformedEntryIsRefusedBeforeTheVisitByItsKey) {
  SimScratch scratch;
  const struct {
    Json answers;
    const char* says;
  } cases[] = {
      {Json::array({{{"result", "5"}}}), "cloud.navigation.answers[0].result"},
      {Json::array({{{"route", true}}, {{"path", "none"}}}), "cloud.navigation.answers[1].path"},
      {Json::array({{{"failure", "network"}, {"status", 500}}}), "cloud.navigation.answers[0].status"},
      {Json::array({{{"route", true}, {"result", "1"}}}),
       "cloud.navigation.answers[0]: expected exactly one"},
      {Json::array({{{"route", true}, {"delaySeconds", -1}}}), "cloud.navigation.answers[0].delaySeconds"}};
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // The scenario holds nothing but the answers, and each case gets its own numbered folder, so
    // no output of an earlier case is mixed in.
    Json s = Json::object();
    s["cloud"]["navigation"]["answers"] = c.answers;
    const SimVisit v = SimVisit::PlayScenario(scratch.dir() / std::to_string(i++), s);
    EXPECT_EQ(v.run.status, 2) << v.run.output;
    EXPECT_NE(v.run.output.find(c.says), std::string::npos) << v.run.output;
    EXPECT_EQ(v.run.output.find("playing "), std::string::npos) << "nothing is played:\n" << v.run.output;
  }
}

}  // namespace
