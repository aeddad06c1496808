// The navigation's part of the main job's summary, from the system's side: the route requests it sent (what
// each asked, the answer it took), the navigation messages it sent the host, and one row a navigation, cut
// by the host's start and end commands, each with its own outcome; null in the JSON and absent from the text
// when the visit asked for no route; the routes the system drew in the drawing, the last one solid with its
// end marker where the system placed it, those re-planned away dashed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/SimNavigation.h"
#include "app/SimReport.h"
#include "app/SimSvg.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "standins/host/HostApp.h"
#include "standins/host/MessageHub.h"

namespace {

using Json = nlohmann::ordered_json;
using platform::host::HostValue;
using vessa::app::SimExchange;
using vessa::app::SimMoment;
using vessa::app::SimNavigation;

// The observer fed as the runner feeds it, without the app's scene.
class NavigationSummary : public ::testing::Test {
 protected:
  SimMoment At(double t) { return SimMoment{engine_, host_, t, static_cast<std::int64_t>(t * 30), dir_}; }

  // A "NAVI" transfer the system sent at `t` from (fromN) to (toN) northing, and its answer `route`
  // (a route answer object; null: still in flight) at t + 1/30 s.
  void Transfer(double t, double fromN, double toN, const Json& route) {
    SimExchange e;
    e.id = nextId_++;
    e.method = "POST";
    e.url = "http://127.0.0.1:1/lens/v1/business/virelia/service/transfer";
    const Json body{{"requestUrl", "NAVI"},
                    {"service", "NAVI"},
                    {"serviceVersion", "v1.0.0"},
                    {"signature", "sig"},
                    {"payload",
                     {{"from", {{"x", 351200.0}, {"y", fromN}, {"z", 4.0}, {"theta", 0}}},
                      {"to", {{"x", 351200.0}, {"y", toN}, {"z", 4.0}, {"theta", 0}}},
                      {"utm", "51RN"}}}};
    e.body = body.dump();
    e.bodyBytes = e.body.size();
    e.sentAt = t;
    nav_.Sent(At(t), e);
    if (route.is_null()) return;
    e.answered = true;
    e.outcome = platform::io::HttpOutcome::Success;
    e.status = 200;
    e.answer = Json{{"retCode", "0"}, {"payload", {{"content", Json::array({route})}}}}.dump();
    e.answerBytes = e.answer.size();
    e.answeredAt = t + 1.0 / 30;
    nav_.Answered(At(e.answeredAt), e);
  }
  void Message(double t, const std::string& method, platform::host::HostArgs args = {}) {
    standins::host::HostMessage m;
    m.time = t;
    m.method = method;
    m.args = std::move(args);
    nav_.HostMessage(At(t), m);
  }
  static SimNavigation::Command Start(double t, const std::string& title, double north) {
    return {t, true, title, std::array<double, 3>{351200.0, north, 4.0}};
  }
  static Json Route(int points) {
    Json path = Json::array();
    for (int i = 0; i < points; ++i)
      path.push_back({{"x", 351200.0}, {"y", 3456770.0 + 10 * i}, {"z", 4.0}});
    return Json{{"result", "0"}, {"path", path}};
  }

  // The system's navigation manager in the scene, as the frames find it (made on first use).
  NavigationManager& Manager() {
    NavigationManager* manager = NavigationManager::Instance();
    manager->SetTickSource([this] { return ticks_; });
    return *manager;
  }
  // A route of `points` points 10 m apart, north from the court, as the manager shows it.
  static void ShowRoute(NavigationManager& manager, int points) {
    std::vector<Vector3d> route;
    for (int i = 0; i < points; ++i)
      route.emplace_back(351200.0, 3456770.0 + 10 * i, 4.0);
    manager.Show(route, std::vector<double>(route.size(), 0.0),
                 std::vector<NavigationManager::NaviData>(route.size(), {"", "", 1}));
  }
  void TearDown() override { NavigationManager::ResetStatics(); }

  platform::engine::Engine engine_{platform::engine::EngineOptions{}};
  std::int64_t ticks_ = 0;
  standins::host::HostApp host_;
  std::filesystem::path dir_ = std::filesystem::temp_directory_path();
  SimNavigation nav_;
  std::uint64_t nextId_ = 1;
};

TEST_F(NavigationSummary, IsNullWithoutANavigationAndReportsWhatTheSystemSentAndWasTold) {
  SimNavigation none;
  none.Gather();
  EXPECT_TRUE(none.ToJson().is_null()) << "no route asked: null, not an empty record";
  EXPECT_EQ(none.Text(), "") << "no navigation line without a route";

  // Frame by frame: the host's start before the frame that sends the request, ...
  nav_.NoteCommand(Start(9.0, "Hall door", 3456816.0));
  Transfer(9.033, 3456770.0, 3456816.0, Route(3));
  nav_.EndFrame();
  Message(18.1, "fireNavigationError", {HostValue::Int(8)});
  nav_.EndFrame();
  for (int i = 0; i < 600; ++i) {
    Message(20.0 + i / 30.0, "navigateMessage", {HostValue::Text("{}")});
    nav_.EndFrame();
  }
  Message(35.0, "navigationComplete");
  nav_.EndFrame();
  // ... and its end after the arrival.
  nav_.NoteCommand({42.0, false, "", std::nullopt});
  nav_.EndFrame();
  nav_.Gather();

  const Json j = nav_.ToJson();
  EXPECT_EQ(j["outcome"], "arrived");
  EXPECT_EQ(j["routeRequests"], 1) << "the requests the system sent";
  ASSERT_EQ(j["requests"].size(), 1u);
  EXPECT_EQ(j["requests"][0]["via"], "cloud");
  EXPECT_EQ(j["requests"][0]["to"][1], 3456816.0) << "what the system asked for";
  EXPECT_EQ(j["requests"][0]["answer"], "a route of 3 points") << "what it was told";
  ASSERT_EQ(j["errors"].size(), 1u);
  EXPECT_EQ(j["errors"][0]["code"], 8);
  EXPECT_EQ(j["progressMessages"], 600);
  ASSERT_EQ(j["messages"].size(), 4u)
      << "the error, the first and last of a run of progress messages, and the end";
  EXPECT_EQ(j["messages"][3]["method"], "navigationComplete");
  ASSERT_EQ(j["navigations"].size(), 1u);
  EXPECT_EQ(j["navigations"][0]["title"], "Hall door");
  EXPECT_EQ(j["navigations"][0]["outcome"], "arrived") << "the host's end after arrival keeps the arrival";

  std::ostringstream out;
  vessa::app::SimSummary walked;
  walked.sections.push_back({nav_.Key(), j, nav_.Text()});
  vessa::app::SimReport(out, false).Summary(walked);
  EXPECT_NE(out.str().find("navigation     arrived; 1 route request, 0 re-plans; errors 8 at 18.100 s; "
                           "600 progress messages"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("route request 9.033 s via cloud from E 351200.00 N 3456770.00 to E 351200.00 N "
                           "3456816.00: success, a route of 3 points"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(vessa::app::SimReport::ToJson(walked)["navigation"], j) << "the section is the JSON's";
}

TEST_F(NavigationSummary, EachNavigationOfAVisitHasItsOwnOutcome) {
  // A destination outside the site: the answer ends the first navigation with error 6.
  nav_.NoteCommand(Start(9.0, "Far away", 3457000.0));
  Transfer(9.033, 3456770.0, 3457000.0, Json{{"result", "2"}, {"path", Json::array()}});
  Message(9.066, "fireNavigationError", {HostValue::Int(6)});
  nav_.EndFrame();
  // The second goes on; a third start meanwhile is refused at once, and the second keeps waiting.
  nav_.NoteCommand(Start(12.0, "Hall door", 3456816.0));
  Transfer(12.033, 3456770.0, 3456816.0, Json());
  nav_.EndFrame();
  nav_.NoteCommand(Start(13.0, "Gate", 3456780.0));
  Message(13.0, "fireNavigationError", {HostValue::Int(18)});
  nav_.EndFrame();
  nav_.Gather();
  const Json rows = nav_.ToJson()["navigations"];
  ASSERT_EQ(rows.size(), 3u) << rows.dump(2);
  EXPECT_EQ(rows[0]["outcome"], "ended by error 6");
  EXPECT_EQ(rows[1]["outcome"], "waiting for a route")
      << "a later navigation is active: not ended by error 6";
  EXPECT_EQ(rows[1]["routeRequests"], 1);
  EXPECT_EQ(rows[2]["outcome"], "refused (error 18: a navigation was active)");
  EXPECT_EQ(nav_.ToJson()["outcome"], "waiting for a route")
      << "the visit's outcome is its last navigation that was not refused";

  // A start while the session is not tracking never asks.
  SimNavigation refused;
  standins::host::HostMessage m;
  m.time = 3.05;
  m.method = "fireNavigationError";
  m.args = {HostValue::Int(12)};
  refused.NoteCommand(Start(3.0, "Hall door", 3456816.0));
  refused.HostMessage(At(3.05), m);
  refused.EndFrame();
  refused.Gather();
  EXPECT_EQ(refused.ToJson()["navigations"][0]["outcome"],
            "refused (error 12: the session was not tracking)");
}

TEST_F(NavigationSummary, ANavigationWaitingOutARetryPauseIsWaitingForARoute) {
  // The start's request failed with a network error: the next attempt waits out its pause, with nothing in
  // flight and no route shown.
  NavigationManager& manager = Manager();
  nav_.NoteCommand(Start(9.0, "Hall door", 3456816.0));
  NavigationManager::m_IsNavigating = true;
  manager.m_Series = 1;
  NavigationManager::RouteAttempt attempt;
  attempt.series = 1;
  attempt.cloud = false;
  manager.OnLocalAnswer(attempt, "network error: connection refused");
  ASSERT_TRUE(manager.IsRetryWaiting());
  nav_.Frame(At(9.1));
  nav_.Gather();
  EXPECT_EQ(nav_.ToJson()["navigations"][0]["outcome"], "waiting for a route")
      << "a retry pause is waiting for a route, not a stall";
  // The host ends the navigation during the pause.
  nav_.NoteCommand({10.0, false, "", std::nullopt});
  manager.CancleNavigation();
  nav_.Frame(At(10.0));
  nav_.Gather();
  EXPECT_EQ(nav_.ToJson()["navigations"][0]["outcome"], "ended by the host (waiting for a route)");
}

TEST_F(NavigationSummary, OnlyTheRoutesTheSystemDrewAreCounted) {
  NavigationManager& manager = Manager();
  // A navigation ended while its request is in flight, and a new one started and shown.
  nav_.NoteCommand(Start(9.0, "Hall door", 3456816.0));
  NavigationManager::m_IsNavigating = true;
  manager.m_Series = 1;
  nav_.Frame(At(9.0));
  nav_.NoteCommand({10.0, false, "", std::nullopt});
  manager.CancleNavigation();
  nav_.Frame(At(10.0));
  nav_.NoteCommand(Start(11.0, "Hall door", 3456816.0));
  NavigationManager::m_IsNavigating = true;
  manager.m_Series = 2;
  Transfer(11.0, 3456770.0, 3456816.0, Route(3));
  ShowRoute(manager, 3);
  nav_.Frame(At(11.033));
  // The first navigation's answer arrives: its series is superseded, the manager drops it.
  NavigationManager::RouteAttempt old;
  old.series = 1;
  Transfer(11.5, 3456770.0, 3456816.0, Route(3));
  manager.OnCloudAnswer(old, true, Json{{"payload", {{"content", Json::array({Route(3)})}}}}.dump());
  nav_.Frame(At(11.533));
  // The same route shown again from a new answer is a route drawn.
  Transfer(12.0, 3456770.0, 3456816.0, Route(3));
  ShowRoute(manager, 3);
  nav_.Frame(At(12.033));
  nav_.Gather();
  const Json rows = nav_.ToJson()["navigations"];
  ASSERT_EQ(rows.size(), 2u) << rows.dump(2);
  EXPECT_EQ(rows[1]["routes"], 2) << "the superseded answer drew nothing; the new answer drew again";
  EXPECT_EQ(nav_.ToJson()["routes"].size(), 2u);
}

TEST_F(NavigationSummary, TheDrawingShowsTheRoutesTheSystemDrew) {
  vessa::app::SimSvgInput input;
  input.routes = {{10.0, {{351200, 3456770}, {351200, 3456816}}, std::array<double, 2>{351200, 3456816}},
                  {20.0,
                   {{351206, 3456801}, {351200, 3456806}, {351200, 3456816}},
                   std::array<double, 2>{351200.5, 3456815.5}}};
  const std::string svg = vessa::app::SimSvg::Render(input);
  EXPECT_NE(svg.find("class=\"route-replanned\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"route\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"route-end\""), std::string::npos);
  EXPECT_NE(svg.find("route (dashed: re-planned)"), std::string::npos) << "the legend names it";

  input.routes.back().end.reset();
  EXPECT_EQ(vessa::app::SimSvg::Render(input).find("class=\"route-end\""), std::string::npos)
      << "an end marker the system never showed is not drawn";
}

}  // namespace
