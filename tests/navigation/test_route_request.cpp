// Starting a navigation and its route request: the body as the route server decodes it, the transfer's
// payload, the refusals before any request (a destination nearby, a start while navigating, a site without a
// zone) and the answer table of the route reader.
#include <gtest/gtest.h>

#include "foundation/CloudServiceApi.h"
#include "tests/navigation/NavFixture.h"

namespace navtest {
namespace {

using Json = nlohmann::ordered_json;

// The two points share x and lie 46 m apart in y (3456816 - 3456770), far beyond the 6 m within
// which a start is refused as nearby, so a start between them goes on to its request.
const Vector3d kCourt{351200.0, 3456770.0, 5.5};     // the user, in the court south of the gate
const Vector3d kHallDoor{351200.0, 3456816.0, 4.0};  // the destination, at the hall's door

// Local mode takes the request straight to the route door, where the raw body and its decoded form
// are both kept. The test reads the first request there and then waits for the drawn answer, so it
// follows one start from DoNavigation to m_UtmPosList.
TEST_F(NavTest, TheRouteServerDecodesTheRequestInKeyOrderWithTheZone) {
  LocalMode();
  PlaceUser(kCourt);
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return route_->receivedCount() >= 1; })) << "the request reaches the route door";
  const auto received = route_->received().front();
  // The streamed message is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(received.problems.empty()) << received.problems.front();
  // An ASSERT, because the lookups below use operator[] on a const value, which requires an object
  // that has the key.
  ASSERT_TRUE(received.request.is_object()) << "the body percent-decodes to JSON: " << received.body;
  std::vector<std::string> keys;
  for (const auto& item : received.request.items())
    keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"from", "to", "utm"}));
  EXPECT_EQ(received.request["utm"], "51RN") << "the zone code with N appended";
  const Json& from = received.request["from"];
  std::vector<std::string> fromKeys;
  for (const auto& item : from.items())
    fromKeys.push_back(item.key());
  // ordered_json iterates in the order of the text, so this compares the order on the wire. Sorted
  // keys would put "theta" before "x" and fail here, while "from", "to", "utm" would look the same
  // either way.
  EXPECT_EQ(fromKeys, (std::vector<std::string>{"x", "y", "z", "theta"}));
  // The start is the user's placed position and is compared within a millionth of a metre; x and y
  // of the destination must come back exactly as DoNavigation was given them.
  EXPECT_NEAR(from["x"].get<double>(), kCourt.x, 1e-6) << "the user's UTM position";
  EXPECT_NEAR(from["y"].get<double>(), kCourt.y, 1e-6);
  EXPECT_NEAR(from["z"].get<double>(), kCourt.z, 1e-6);
  EXPECT_EQ(from["theta"], 0);
  EXPECT_EQ(received.request["to"]["x"], kHallDoor.x);
  EXPECT_EQ(received.request["to"]["y"], kHallDoor.y);
  // This is {"from" percent-encoded with lower-case hex digits. The comparison is on text, so %7B
  // in upper case would fail although it decodes to the same character.
  EXPECT_NE(received.body.find("%7b%22from%22"), std::string::npos)
      << "the body travels form-encoded: " << received.body;
  // The request's arrival says nothing about its answer. m_PosList has no value until the route is
  // drawn, so the checks below wait for that second step.
  ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); })) << "the answer is drawn";
  EXPECT_TRUE(Logged("Obtain the navigation information"));
  EXPECT_EQ(manager_->m_CurrentDestinationName, "Hall");
  EXPECT_FALSE(manager_->m_IsGettingNavigationInfo);
  EXPECT_EQ(manager_->m_UtmPosList.back().x, kHallDoor.x) << "the route ends at the destination";
}

// FormatNavigationInfo is called directly to see how the zone is made, then DoNavigation shows
// what a start does when no zone can be had: it ends at once, with one message to the host and
// nothing awaited.
TEST_F(NavTest, ZoneCodesLoseEveryUtmAndAnEmptyCodeInterruptsBeforeAnyRequest) {
  LocalMode();
  PlaceUser(kCourt);
  // Both occurrences of "UTM" go, at the front and at the end: "UTM51RUTM" becomes "51R", and the
  // appended N makes "51RN".
  SetWorld("UTM51RUTM", {kOffsetX, kOffsetY});
  auto request = manager_->FormatNavigationInfo(1, 2, 3, 4, 5, 6, 0, 0);
  ASSERT_TRUE(request);
  EXPECT_EQ((*request)["utm"], "51RN");
  // "UTM" is the less obvious case: it is not empty itself, but nothing is left once "UTM" is
  // removed, so it has to be refused like "". The emptiness test must therefore come after the
  // removal and before the N is appended.
  for (const char* code : {"", "UTM"}) {
    SetWorld(code, {kOffsetX, kOffsetY});
    EXPECT_FALSE(manager_->FormatNavigationInfo(1, 2, 3, 4, 5, 6, 0, 0))
        << "a site without a zone code (\"" << code << "\") cannot be asked for a route";
  }
  WorldControl::CurWorldInfoList().clear();
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  EXPECT_FALSE(NavigationManager::m_IsNavigating) << "no current world: the navigation is interrupted";
  EXPECT_FALSE(manager_->m_IsGettingNavigationInfo) << "nothing is awaited";
  EXPECT_EQ(Messages("navigationInterrupt").size(), 1u);
  // A request would need some time to reach the door. Checking the count straight after
  // DoNavigation could pass with one still on its way.
  RunFor(0.2);
  EXPECT_EQ(route_->receivedCount(), 0u) << "no request goes out as \"utm\":\"N\"";
}

// Without LocalMode() the start goes through the business server as a NAVI transfer. The route
// door still receives the request, marked as a transfer, so the same start is checked at both
// ends: the payload at business_ and the decoded request at route_.
TEST_F(NavTest, CloudModeSendsTheRequestAsTheNaviTransfersPayload) {
  PlaceUser(kCourt);
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); })) << "the transfer's route is drawn";
  const auto transfers = business_.AcceptedTransfers("NAVI");
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(transfers[0]["utm"], "51RN");
  EXPECT_EQ(transfers[0]["to"]["y"], kHallDoor.y);
  ASSERT_EQ(route_->receivedCount(), 1u);
  EXPECT_TRUE(route_->received()[0].transfer);
  EXPECT_TRUE(route_->received()[0].problems.empty());
}

// Destinations relative to the user (metres east and up) and whether a request goes out.
TEST_F(NavTest, ADestinationWithinSixMetresAndThreeMetresUpIsRefusedWithError7) {
  LocalMode();
  struct Case {
    double east, up;
    bool requested;
  };
  // The limits are strict and apply separately. 5.9 m east and 2.9 m up is about 6.6 m in a
  // straight line and is still refused, since each part is under its own limit; exactly 6.0 m east
  // is requested. 5.0 m east passes because 4.0 m up exceeds 3 m, and 2 m below the user counts as
  // near.
  const Case cases[] = {{5.0, 4.0, true}, {5.9, 2.9, false}, {6.0, 0.0, true}, {0.0, -2.0, false}};
  for (const Case& c : cases) {
    PlaceUser(kCourt);
    // Requests and errors add up over the cases, so each case is judged by the change from its own
    // starting counts.
    const std::size_t before = route_->receivedCount();
    const int sevens = CountError(7);
    manager_->DoNavigation(kCourt.x + c.east, kCourt.y, kCourt.z + c.up, "Near");
    if (c.requested) {
      EXPECT_TRUE(RunUntil([&] { return route_->receivedCount() > before; }))
          << c.east << " m east, " << c.up << " m up is requested";
      EXPECT_EQ(CountError(7), sevens);
    } else {
      EXPECT_EQ(CountError(7), sevens + 1) << c.east << " m east, " << c.up << " m up is refused";
      EXPECT_FALSE(NavigationManager::m_IsNavigating);
      EXPECT_EQ(manager_->m_StartIndex, -1);
      RunFor(0.1);
      EXPECT_EQ(route_->receivedCount(), before) << "nothing is requested";
    }
    // A requested case leaves its navigation active, and the next DoNavigation would then be
    // refused with 18 instead of being judged by distance.
    manager_->CancleNavigation();
  }
}

// The second start comes in two ways: DoNavigation on the main thread and the host's
// startNavigation command. Both must give error 18 and leave the first navigation's name and its
// single request untouched.
TEST_F(NavTest, AStartWhileNavigatingIsRefusedWith18OnTheMainAndTheHostThread) {
  LocalMode();
  PlaceUser(kCourt);
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); }));
  manager_->DoNavigation(351226.0, 3456812.0, 4.0, "Toilet");
  ASSERT_EQ(NavigationErrors(), std::vector<int>{18}) << "the main thread's start is refused";
  // The thread name tells who sent the error: it is empty for the main thread and "driver" for the
  // host's, so the two messages can be told apart by where the refusal was made.
  EXPECT_EQ(Messages("fireNavigationError")[0].threadName, "");
  EXPECT_TRUE(Logged("Now is navigating..."));
  Command("startNavigation", {HostValue::Double(351226.0), HostValue::Double(3456812.0),
                              HostValue::Double(4.0), HostValue::Text("Toilet")});
  // The command runs on the host's thread, so the test waits for it before reading the errors;
  // otherwise the second 18 might not be there yet.
  SyncHost();
  ASSERT_EQ(NavigationErrors(), (std::vector<int>{18, 18}));
  EXPECT_EQ(Messages("fireNavigationError")[1].threadName, "driver") << "refused at once on the host thread";
  EXPECT_EQ(manager_->m_CurrentDestinationName, "Hall") << "the active navigation goes on";
  EXPECT_EQ(route_->receivedCount(), 1u);
}

// --- The answer table ---

struct Read {
  bool called = false;
  bool success = false;
  std::vector<Vector3d> points;
  std::vector<NavigationManager::NaviData> data;
};

// DealNavigationData is given the text directly, with no request behind it. Unreadable text here
// gives no callback and leaves the navigation active; ending it is left to the code around the
// reader, which AnAnswerThatCannotBeReadEndsTheStartAndTellsTheHost checks through a whole start.
TEST_F(NavTest, TheRouteReaderAnswersEachKindOfAnswer) {
  struct Case {
    const char* name;
    const char* text;
    bool navigatingAfter;  // the navigation is still active
    bool called;           // the route callback is called
    bool success;
    std::size_t points;
    int error;         // navigation error sent, 0: none
    bool interrupted;  // "navigationInterrupt" sent
  };
  // The result code is accepted as text or number and is judged before the path: "4" gives error 7
  // although a point is present. Codes 0 and 5, or no code, let the path be read. Numbers given as
  // text must be finite decimals with nothing after them, so "1.5" is read while "1.0m", "0x10"
  // and "1e999" fail the whole answer. A (-1, -1) point without z is kept, since its height
  // becomes 0 and it no longer matches (-1, -1, -1).
  const Case cases[] = {
      {"result 1", R"({"result": "1", "path": []})", false, false, false, 0, 5, false},
      {"result 2", R"({"result": 2, "path": []})", false, false, false, 0, 6, false},
      {"result 3", R"({"result": "3"})", false, false, false, 0, 6, false},
      {"result 4", R"({"result": "4", "path": [{"x": 1, "y": 2}]})", false, false, false, 0, 7, false},
      {"result 0 is read", R"({"result": "0", "path": [{"x": 1, "y": 2}]})", true, true, true, 1, 0, false},
      {"result 5 is read", R"({"result": "5", "path": [{"x": "1.5", "y": "2"}]})", true, true, true, 1, 0,
       false},
      {"no path", R"({"result": "0"})", false, false, false, 0, 0, true},
      {"all -1", R"({"path": [{"x": -1, "y": -1, "z": -1}, {"x": "-1", "y": "-1", "z": "-1"}]})", true, true,
       false, 0, 0, false},
      {"-1 without z is kept", R"({"path": [{"x": -1, "y": -1}]})", true, true, true, 1, 0, false},
      {"malformed JSON", R"({"path": [)", true, false, false, 0, 0, false},
      {"missing y", R"({"path": [{"x": 1}]})", true, false, false, 0, 0, false},
      {"nan", R"({"path": [{"x": "nan", "y": 2}]})", true, false, false, 0, 0, false},
      {"inf", R"({"path": [{"x": "1", "y": "inf"}]})", true, false, false, 0, 0, false},
      {"hex", R"({"path": [{"x": "0x10", "y": 2}]})", true, false, false, 0, 0, false},
      {"overflow", R"({"path": [{"x": "1e999", "y": 2}]})", true, false, false, 0, 0, false},
      {"trailing text", R"({"path": [{"x": "1.0m", "y": 2}]})", true, false, false, 0, 0, false},
      {"bad status", R"({"path": [{"x": 1, "y": 2, "status": "left"}]})", true, false, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The messages of the previous case would otherwise be counted in this one.
    host_->hub().clear();
    // The flag is static and several cases clear it, so it is set again before each answer;
    // without this, navigatingAfter would be false for the cases that follow an ended one.
    NavigationManager::m_IsNavigating = true;
    Read read;
    manager_->DealNavigationData(
        c.text, [&read](bool success, const std::vector<Vector3d>& points, const std::vector<double>&,
                        const std::vector<NavigationManager::NaviData>& data) {
          read.called = true;
          read.success = success;
          read.points = points;
          read.data = data;
        });
    EXPECT_EQ(NavigationManager::m_IsNavigating.load(), c.navigatingAfter);
    EXPECT_EQ(read.called, c.called);
    EXPECT_EQ(read.success, c.success);
    EXPECT_EQ(read.points.size(), c.points);
    // Error 0 in the table stands for an empty list, not for an error numbered 0.
    EXPECT_EQ(NavigationErrors(), c.error ? std::vector<int>{c.error} : std::vector<int>{});
    EXPECT_EQ(Messages("navigationInterrupt").size(), c.interrupted ? 1u : 0u);
  }
}

// Three points go in and two come out. The middle one is dropped, so the third moves to index 1
// and must take its status 9 with it; if its data were left behind, data[1] would hold the dropped
// point's status 2.
TEST_F(NavTest, RoutePointsKeepTheirDataAndDefaults) {
  Read read;
  NavigationManager::m_IsNavigating = true;
  manager_->DealNavigationData(
      R"({"path": [{"x": "351200.25", "y": 3456770, "building": "B1", "floor": "2", "status": "5"},
                   {"x": -1, "y": -1, "z": -1, "status": 2},
                   {"x": 351210, "y": 3456770, "z": "4.5", "theta": "90", "status": 9}]})",
      [&read](bool success, const std::vector<Vector3d>& points, const std::vector<double>&,
              const std::vector<NavigationManager::NaviData>& data) {
        read.success = success;
        read.points = points;
        read.data = data;
      });
  ASSERT_TRUE(read.success);
  ASSERT_EQ(read.points.size(), 2u) << "the (-1, -1, -1) point is dropped with its data";
  EXPECT_EQ(read.points[0].x, 351200.25);
  // The height 0 is a default and cannot be told from a real 0 by the point alone. Code that needs
  // to know must look at hasHeight in the data of the same index.
  EXPECT_EQ(read.points[0].z, 0.0) << "a point without a height is at 0";
  EXPECT_FALSE(read.data[0].hasHeight) << "and is known to have none";
  EXPECT_EQ(read.points[1].z, 4.5);
  EXPECT_TRUE(read.data[1].hasHeight);
  EXPECT_EQ(read.data[0].building, "B1");
  EXPECT_EQ(read.data[0].floorFlag, "2");
  EXPECT_EQ(read.data[0].status, 5);
  EXPECT_EQ(read.data[1].status, 9) << "the data stays aligned with the kept points";
}

// An answer of (-1, -1, -1) points is readable, so it takes the callback's failure path and not
// the interruption of an unreadable answer. m_IsNavigating stays set with no route drawn, and a
// new start meets error 18 until endNavigation is handled.
TEST_F(NavTest, AnswersWithoutUsablePointsStallUntilTheHostEnds) {
  LocalMode();
  PlaceUser(kCourt);
  route_->ScriptNext({RouteService::Script::Kind::AllMinusOne});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return Logged("Fail to get navigation information"); }))
      << "an answer of (-1, -1, -1) points takes the failure path";
  EXPECT_TRUE(NavigationManager::m_IsNavigating) << "the navigation stalls";
  EXPECT_FALSE(manager_->m_PosList);
  Command("startNavigation", {HostValue::Double(kHallDoor.x), HostValue::Double(kHallDoor.y),
                              HostValue::Double(kHallDoor.z), HostValue::Text("Hall")});
  SyncHost();
  EXPECT_EQ(NavigationErrors(), std::vector<int>{18}) << "a stalled navigation refuses new starts";
  Command("endNavigation");
  Frame();
  EXPECT_FALSE(NavigationManager::m_IsNavigating);
}

// Each case spoils one answer, waits for the navigation to end, and then starts again with
// ordinary answers. The second start shows that nothing of the failed one, neither the active flag
// nor an awaited answer, stands in the way.
TEST_F(NavTest, AnAnswerThatCannotBeReadEndsTheStartAndTellsTheHost) {
  using Script = RouteService::Script;
  struct Case {
    const char* name;
    bool cloud;
    // Stored as a function and run inside the loop, so that the spoiled answer is set up just
    // before the start it is meant for.
    std::function<void()> answer;
  };
  const Case cases[] = {
      {"an unreadable number", false,
       [&] {
         route_->ScriptNext(
             {.kind = Script::Kind::Malformed, .text = R"({"path": [{"x": "1.0m", "y": 2}]})"});
       }},
      {"text that is not JSON", false,
       [&] { route_->ScriptNext({.kind = Script::Kind::Malformed, .text = "route unavailable"}); }},
      {"an HTML page", false,
       [&] {
         route_->ScriptNext(
             {.kind = Script::Kind::Malformed, .text = "<html><body>502 Bad Gateway</body></html>"});
       }},
      {"a cloud route that is no object", true,
       [&] {
         // The content list is not empty, so this differs from the empty list: its first entry is
         // a string where a route object is expected.
         business_.SetTransferHandler("NAVI", [](const Json&, const auto&) {
           return Json{{"content", Json::array({"no route"})}};
         });
       }},
      {"a cloud answer that is an HTML page", true,
       [&] {
         // The status is 200, so the failure lies in reading the body and not in an HTTP error,
         // which would be tried again.
         business_.kit().InjectFailure(CloudServiceApi::kTransferPath,
                                       {.status = 200, .body = "<html><body>maintenance</body></html>"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 2 sends the start through the cloud transfer and 0 straight to the route door; it must be
    // set before DoNavigation.
    VireSwitch::switchData().cloudService = c.cloud ? 2 : 0;
    host_->hub().clear();
    // The failure line is the same in every case, so a line left from the case before would
    // satisfy the check below.
    ClearLog();
    PlaceUser(kCourt);
    c.answer();
    manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
    ASSERT_TRUE(RunUntil([&] { return !NavigationManager::m_IsNavigating; }))
        << "the navigation does not stay \"getting\" with nothing said";
    EXPECT_TRUE(Logged("Fail to get navigation information")) << "the user is told";
    EXPECT_EQ(Messages("navigationInterrupt").size(), 1u) << "and the host";
    EXPECT_FALSE(manager_->m_IsGettingNavigationInfo);
    EXPECT_FALSE(manager_->m_PosList);
    // A new start is accepted and brings its route.
    route_->Attach(business_);
    // The spoiled cloud handler or an injected failure must be gone before the second start, or it
    // could meet the same answer again.
    business_.kit().ClearFailures();
    // Counted after the failed start, because a local case has already added its own request. The
    // count then grows by exactly one, so the second start needs no repeated attempt.
    const std::size_t before = route_->receivedCount();
    manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
    ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); })) << "a new start is accepted";
    EXPECT_EQ(route_->receivedCount(), before + 1);
    EXPECT_TRUE(NavigationErrors().empty()) << "no error 18";
    manager_->CancleNavigation();
  }
}

TEST_F(NavTest, ACloudFailureWithNeitherPhraseEndsTheAttemptWithNothingElse) {
  // The answer of the current attempt fails with a text that names neither a network nor an HTTP error:
  // no error, no retry, no callback, no interruption; the navigation stays active until the host ends it.
  NavigationManager::m_IsNavigating = true;
  manager_->m_IsGettingNavigationInfo = true;
  bool called = false;
  NavigationManager::RouteAttempt attempt;
  // The attempt carries the manager's current series, which makes the answer below belong to the
  // current attempt.
  attempt.series = manager_->m_Series;
  attempt.destination = kHallDoor;
  attempt.DestName = "Hall";
  attempt.request = Json{{"utm", "51RN"}};
  attempt.unreadable = NavigationManager::UnreadableAnswer::EndsTheNavigation;
  attempt.callback = [&](bool, const auto&, const auto&, const auto&) { called = true; };
  // The handling depends on the phrase in this text. It also shows that EndsTheNavigation applies
  // to answers that cannot be read, not to this refusal: the navigation is left active.
  manager_->OnCloudAnswer(attempt, false, "CloudServiceApi:: the request was refused");
  RunFor(1.5);  // past the pause before a retry
  EXPECT_FALSE(called) << "no callback";
  EXPECT_TRUE(NavigationErrors().empty()) << "no error 16 or 17";
  EXPECT_TRUE(Messages("navigationInterrupt").empty()) << "no interruption";
  EXPECT_TRUE(business_.AcceptedTransfers("NAVI").empty()) << "no retry";
  EXPECT_TRUE(business_.kit().requests().empty());
  EXPECT_TRUE(NavigationManager::m_IsNavigating) << "the navigation stays active";
  EXPECT_FALSE(manager_->m_IsGettingNavigationInfo) << "its answer has come";
}

// An empty body is not treated like unreadable text: it gives error 17 and another attempt, and
// the navigation goes on. The door counts two requests, the one answered with nothing and the one
// that brings the route.
TEST_F(NavTest, AnEmptyAnswerIsAFailedAttemptAndIsTriedAgain) {
  LocalMode();
  PlaceUser(kCourt);
  route_->kit().InjectFailure(RouteService::kRoutePath, {.emptyBody = true});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); }))
      << "the attempt after the empty answer brings the route";
  EXPECT_EQ(route_->receivedCount(), 2u);
  EXPECT_EQ(NavigationErrors(), std::vector<int>{17}) << "the empty answer counts as an HTTP failure";
}

// Two cloud answers in a row. The empty content list ends the first navigation, so the second
// start needs no cancel before it.
TEST_F(NavTest, CloudAnswersWithoutContentInterruptAndTheFirstOfTwoRoutesIsUsed) {
  PlaceUser(kCourt);
  business_.SetTransferHandler("NAVI", [](const Json&, const auto&) {
    return Json{{"content", Json::array()}};
  });
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return !Messages("navigationInterrupt").empty(); }))
      << "an empty content list interrupts";
  EXPECT_FALSE(NavigationManager::m_IsNavigating);

  // The routes differ in length so that the result shows which was taken: the first has two
  // points, the second one, and both joined would give three.
  business_.SetTransferHandler("NAVI", [](const Json&, const auto&) {
    return Json{
        {"content",
         Json::array({Json{{"path", {{{"x", 351200}, {"y", 3456790}}, {{"x", 351200}, {"y", 3456816}}}}},
                      Json{{"path", {{{"x", 1}, {"y", 1}}}}}})}};
  });
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); }));
  ASSERT_EQ(manager_->m_UtmPosList.size(), 2u) << "the first route of the content list";
  EXPECT_EQ(manager_->m_UtmPosList[0].y, 3456790.0);
}

// The refusal comes before the transfer, while the signature is fetched, and is still handled as a
// network failure: error 16, then a new attempt.
TEST_F(NavTest, AFailedSignatureFetchIsANetworkFailureThatIsTriedAgain) {
  PlaceUser(kCourt);
  business_.SetSignatureAnswer(Json{{"retCode", "1"}, {"retMsg", "refused"}});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return CountError(16) == 1; })) << "\"get signature false!\" sends error 16";
  // The refusal is lifted after error 16 has been seen. Lifting it earlier could let the first
  // attempt succeed, and nothing would be tried again.
  business_.SetSignatureAnswer(std::nullopt);
  ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); }))
      << "the next attempt fetches a signature again and brings the route";
  EXPECT_EQ(CountError(16), 1) << "within 5 s error 16 is not repeated";
}

}  // namespace
}  // namespace navtest
