// Following a shown route, drawn as ASCII art (see FollowingFixture.h): the next point, the off-route
// re-plan, the re-plan after a tracking loss, the arrival and the re-plan's endings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "foundation/PreferenceManager.h"
#include "session/VireSessionManager.h"
#include "session/VireSessionStatus.h"
#include "tests/navigation/FollowingFixture.h"

namespace navtest {
namespace {

using Script = RouteService::Script;

// A straight route 20 m north with stops on it 2 m (1), 10 m (5) and 12 m (2) along it, and one 6 m east of
// its middle (3).
const std::vector<std::string> kStraight = {
    "...B...",  //
    ".......",  //
    ".......",  //
    ".......",  //
    "...2...",  //
    "...5..3",  //
    ".......",  //
    ".......",  //
    ".......",  //
    "...1...",  //
    "...A...",
};

TEST_F(Following, AnLShapedRouteIsFollowedLegByLegAndArrives) {
  // As the route stand-in answers, the route starts where the user stands (A) and reaches the walkway at B.
  const Art art = Read({
      "D3.........",  // D: the end, north-west
      "...........", "...........", "...........", "...........",
      "C2......B1A",  // C: the corner
  });
  ShowRoute(art, {1, 1, 5, 9});
  ASSERT_TRUE(manager_->m_PosList);
  std::vector<int> indices;
  Walk(art, [&](std::size_t) {
    indices.push_back(manager_->m_StartIndex);
    return manager_->check_updating;
  });
  // Walking west along the bottom legs the user heads for B and the corner, then north for the end.
  ASSERT_FALSE(indices.empty());
  EXPECT_LE(indices.front(), 2);
  EXPECT_NE(std::find(indices.begin(), indices.end(), 2), indices.end()) << "along the bottom: the corner";
  EXPECT_NE(std::find(indices.begin(), indices.end(), 3), indices.end()) << "past the corner: the end";
  EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end() - 1)) << "the index only moves forward";
  EXPECT_EQ(Messages("navigationComplete").size(), 1u) << "the walk arrives once";
  EXPECT_FALSE(manager_->check_updating) << "after the arrival the following stops";
  EXPECT_TRUE(NavigationManager::m_IsNavigating) << "until the host ends it";
  EXPECT_EQ(route_->receivedCount(), 0u) << "a walk along the route never re-plans";
  ASSERT_FALSE(reports_.empty());
  EXPECT_TRUE(reports_.back().isArrive);
  EXPECT_EQ(std::count_if(reports_.begin(), reports_.end(), [](const auto& r) { return r.isArrive; }), 1);
  EXPECT_EQ(static_cast<int>(reports_.size()), steps_)
      << "one report a step; the arrival's replaces the progress";
  EXPECT_FALSE(Messages("navigateMessage").empty());
}

TEST_F(Following, AWindingRouteWalkedWithThePhoneAtEyeHeightIsNeverLeft) {
  // 120 points a metre apart, winding 3 m left and right of the walk north; the walker follows it exactly,
  // 1.5 m above the ground (1 m above the raised route points).
  Art art;
  for (int i = 0; i < 120; ++i) {
    const double east = 351200.0 + 3.0 * std::sin(i * 0.05);
    art.route.emplace_back(east, 3456690.0 + i, kGround);
    if (i % 2 == 1 && i < 110) art.stops.emplace_back(east, 3456690.0 + i, kGround + kEyeHeight);
  }
  ShowRoute(art);
  std::vector<int> behind;
  Walk(art, [&](std::size_t k) {
    // Between stop k-1 (point 2k-1) and stop k (point 2k+1) the point ahead is 2k or 2k+1.
    const int ahead = static_cast<int>(2 * k);
    if (manager_->m_StartIndex < ahead) behind.push_back(manager_->m_StartIndex);
    return manager_->check_updating;
  });
  EXPECT_TRUE(manager_->check_updating) << "the walk along the route is never taken for leaving it";
  EXPECT_TRUE(behind.empty()) << "the next point is never one behind the user";
  EXPECT_EQ(route_->receivedCount(), 0u);
}

TEST_F(Following, ALongFinalLegStillArrives) {
  const Art art = Read({
      "C..........",
      "2..........",
      "...........",
      "...........",
      "...........",
      "...........",
      "...........",
      "B..........",
      "1..........",
      "A..........",
  });  // the final leg B-C is 14 m: the start index stays at C while the user walks it
  ShowRoute(art);
  Walk(art);
  EXPECT_EQ(Messages("navigationComplete").size(), 1u) << "within 6 m of the end the user arrives";
  EXPECT_EQ(manager_->m_StartIndex, -1);
}

TEST_F(Following, ATwoPointRouteIsLeftWhenTheUserWalksSixMetresAside) {
  const Art art = Read({
      "B....",
      ".....",
      "...2.",
      ".....",
      ".....",
      ".....",
      "1....",
      "A....",
  });  // stop 2 is 6 m east of the only leg A-B and far from both its ends
  ShowRoute(art);
  Walk(art, [&](std::size_t) { return manager_->check_updating; });
  EXPECT_FALSE(manager_->check_updating) << "the user left the route: the following pauses for a re-plan";
  ASSERT_TRUE(RunUntil([&] { return route_->receivedCount() >= 1; })) << "the re-plan asks for a route";
  const auto request = route_->received().front().request;
  EXPECT_NEAR(request["from"]["x"].get<double>(), art.stops[1].x, 1.5) << "from where the user stands";
  EXPECT_EQ(request["to"]["y"].get<double>(), art.route.back().y) << "to the same destination";
  ASSERT_TRUE(RunUntil([&] { return manager_->check_updating; })) << "the new route is shown and followed";
  EXPECT_TRUE(Logged("Obtain the new route"));
}

TEST_F(Following, FourMetresAsideIsOnTheRouteSixMetresAsideIsNot) {
  struct Case {
    std::vector<std::string> art;
    bool replans;
  };
  const Case cases[] = {
      {{"C....",  //
        ".....",  //
        ".....",  //
        "B.2..",  // 4 m east of B-C... and of A-B
        ".....",  //
        ".....",  //
        "1....",  //
        "A...."},
       false},
      {{"C.....",  //
        "......",  //
        "......",  //
        "B..2..",  // 6 m east of the legs, more than 5 m from every point
        "......",  //
        "......",  //
        "1.....",  //
        "A....."},
       true},
  };
  for (const Case& c : cases) {
    const Art art = Read(c.art);
    ShowRoute(art);
    const std::size_t before = route_->receivedCount();
    Walk(art, [&](std::size_t) { return manager_->check_updating; });
    EXPECT_EQ(!manager_->check_updating, c.replans) << c.art[3];
    if (c.replans) {
      EXPECT_TRUE(RunUntil([&] { return route_->receivedCount() > before; }));
    }
    RunUntil([&] { return !manager_->m_IsGettingNavigationInfo; });
    manager_->CancleNavigation();
  }
}

TEST_F(Following, AWalkAlongTheRouteNeverRePlansAndSixMetresAsideAlwaysDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> art;
    Nudges nudges;
    std::string walk;
    bool replans;
  };
  // A straight route whose first point lies 2 cm west of the line (as the route service starts a route
  // where the user stands), the walker 1 cm east of it.
  const std::vector<std::string> straight = {
      "...C...",  //
      "...2...",  //
      ".......",  //
      ".......",  //
      ".......",  //
      "...B...",  //
      ".......",  //
      "......3",  // 6 m east of the first leg
      ".......",  //
      "...1...",  //
      "...A...",
  };
  const Nudges offTheLine = {{'A', {-0.02, 0}}, {'1', {0.01, 0}}, {'2', {0.01, 0}}};
  // A 20 m leg into a right turn onto a 3 m leg (C is 1 m west of its cell), then on north to the end.
  const std::vector<std::string> corner = {
      ".....D",  //
      ".....2",  //
      "......",  //
      "......",  //
      "......",  //
      "...B.C",  //
      "......",  //
      "......",  //
      "......",  //
      "......",  //
      "3.....",  // 6 m west of the 20 m leg, outside the turn
      "......",  //
      "......",  //
      "......",  //
      "...1..",  //
      "...A..",
  };
  const Nudges threeMetres = {{'C', {-1.0, 0}}, {'2', {-1.0, 0}}, {'D', {-1.0, 0}}};
  // A U-turn: 14 m north, 4 m east, 14 m back south beside the way up, then east to the end.
  const std::vector<std::string> uTurn = {
      "...B.C.....",  //
      "...........",  //
      "...........",  //
      "3..........",  // 6 m west of the way up
      "...........",  //
      "...........",  //
      "...1.......",  //
      "...A.D..2.E",
  };
  const Case cases[] = {
      {"along a straight route starting 2 cm off its line", straight, offTheLine, "12", false},
      {"6 m aside of that route", straight, offTheLine, "13", true},
      {"along a 20 m leg into a turn onto a 3 m leg", corner, threeMetres, "1BC2", false},
      {"6 m aside of the 20 m leg", corner, threeMetres, "13", true},
      {"along a U-turn", uTurn, {}, "1BCD2", false},
      {"6 m aside of the U-turn's way up", uTurn, {}, "13", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Art art = Read(c.art, c.nudges, c.walk);
    host_->hub().clear();
    const std::size_t before = route_->receivedCount();
    ShowRoute(art);
    Walk(art, [&](std::size_t) { return manager_->check_updating; });
    if (c.replans) {
      EXPECT_FALSE(manager_->check_updating) << "the user left the route: the following pauses for a re-plan";
      EXPECT_TRUE(RunUntil([&] { return route_->receivedCount() > before; })) << "and asks for a route";
      EXPECT_TRUE(Messages("navigationComplete").empty());
    } else {
      RunFor(0.1);
      EXPECT_EQ(route_->receivedCount(), before) << "a walk along the route never re-plans";
      EXPECT_EQ(Messages("navigationComplete").size(), 1u) << "it arrives, once";
    }
    RunUntil([&] { return !manager_->m_IsGettingNavigationInfo; });
    manager_->CancleNavigation();
  }
}

// A 20 m leg east turning south at a right angle, and west again at the next corner.
const std::vector<std::string> kRightTurns = {
    "A.........B",  //
    "...........", "...........", "...........", "...........", "...........",
    "...........", "...........", "...........", "...........",  //
    "D.........C",
};
// Right angles both ways: a U and a right turn out of it; and a route whose later legs turn back towards
// its first corners.
const std::vector<std::string> kUAndOut = {
    "A.......D...E",  //
    ".............", ".............", ".............", ".............",
    ".............", ".............", ".............",  //
    "B.......C....",
};
const std::vector<std::string> kRightAngles = {
    "F........G",  //
    "..........", "..........", "..........", "..........", "..........", "..........", "..........",
    "E.D......H",  //
    "..........", "..........", "..........", "..........", "..........", "..........", "..........",
    ".......A..",  //
    "..........",  //
    "..C....B..",
};
// The route's first point listed twice (where the user stands and where they join the walkway), a corner
// listed twice, and a point in the middle of a straight run listed twice; stop 1 is 6 m east of that point.
const std::vector<std::string> kRepeatedStart = {
    "C.........D",  //
    "...........", "...........", "...........", "...........", "...........",
    "...........", "...........", "...........", "...........",  //
    "AB.........",
};
const std::vector<std::string> kRepeatedCorner = {
    "BC........D",  //
    "...........", "...........", "...........", "...........", "...........",
    "...........", "...........", "...........", "...........",  //
    "A..........",
};
const std::vector<std::string> kRepeatedMiddle = {
    "D.......E",  //
    ".........", ".........", ".........", ".........", ".........",
    ".........", ".........", ".........", ".........",  //
    "BC.1.....",                                         //
    ".........", ".........", ".........", ".........",  //
    "A........",
};
const Nudges kOntoTheLetterBefore = {{'B', {-2.0, 0}}};
const Nudges kCOntoB = {{'C', {-2.0, 0}}};
// Routes that cross themselves: the leg D-E crosses A-B two legs on; E-F crosses A-B three legs on; G-H
// crosses A-B six legs on.
const std::vector<std::string> kCrossingTwoOn = {
    "E........",                                                                   //
    ".........",                                                                   //
    ".....B...",                                                                   //
    ".........", ".........",                                                      //
    "..D.....C",                                                                   //
    ".........", ".........", ".........", ".........", ".........", ".........",  //
    ".....A...",
};
const std::vector<std::string> kCrossingThreeOn = {
    "F.......",                                                  //
    "........",                                                  //
    "...B...C",                                                  //
    "........", "........", "........",                          //
    "E......D",                                                  //
    "........", "........", "........", "........", "........",  //
    "...A....",
};
const std::vector<std::string> kCrossingSixOn = {
    "I...........",                                                  //
    "............",                                                  //
    "....B...C...",                                                  //
    "............", "............",                                  //
    "........D..E",                                                  //
    "............", "............", "............",                  //
    ".H......G..F",                                                  //
    "............", "............", "............", "............",  //
    "....A.......",
};

TEST_F(Following, TheWalkedLegHoldsAtCornersRepeatedPointsCrossingsAndWithoutHeights) {
  // Walked along the route, `aside` metres to the left of it (negative: to the right), in steps of `step`
  // metres (a frame at 1.5, 3 or 6 m/s): never re-planned, arrived once, and the remaining distance never
  // rises by more than the walker moved. Walked to a stop 6 m beside the route: re-planned.
  struct Case {
    const char* name;
    std::vector<std::string> art;
    Nudges nudges;
    std::string walk;
    double aside;
    double step;
    bool heights;
    bool replans;
  };
  const Case cases[] = {
      {"a U's right turn out passed 5 cm outside", kUAndOut, {}, "ABCDE", 0.05, 0.05, true, false},
      {"a U's right turn out passed 5 cm outside at 6 m/s", kUAndOut, {}, "ABCDE", 0.05, 0.2, true, false},
      {"right angles passed 5 cm left", kRightAngles, {}, "ABCDEFGH", 0.05, 0.1, true, false},
      {"right angles passed 5 cm right", kRightAngles, {}, "ABCDEFGH", -0.05, 0.1, true, false},
      {"right turns passed 20 cm outside", kRightTurns, {}, "ABCD", 0.2, 0.1, true, false},
      {"right turns with a step landing on each corner", kRightTurns, {}, "ABCD", 0, 0.2, true, false},
      {"the first point listed twice", kRepeatedStart, kOntoTheLetterBefore, "ABCD", 0.05, 0.1, true, false},
      {"a corner listed twice", kRepeatedCorner, kCOntoB, "ABCD", 0.05, 0.1, true, false},
      {"a corner listed twice, passed 20 cm inside", kRepeatedCorner, kCOntoB, "ABCD", -0.2, 0.2, true,
       false},
      {"a point in a straight run listed twice", kRepeatedMiddle, kCOntoB, "ABCDE", -0.05, 0.05, true, false},
      {"6 m beside a point listed twice", kRepeatedMiddle, kCOntoB, "AB1", 0, 0.5, true, true},
      {"a straight route without heights", kStraight, {}, "AB", 0, 0.05, false, false},
      {"right turns without heights, 20 cm outside", kRightTurns, {}, "ABCD", 0.2, 0.1, false, false},
      {"6 m beside a route without heights", kStraight, {}, "A53", 0, 0.5, false, true},
      {"a crossing two legs on", kCrossingTwoOn, {}, "ABCDE", 0, 0.2, true, false},
      {"a crossing two legs on, 20 cm right", kCrossingTwoOn, {}, "ABCDE", -0.2, 0.1, true, false},
      {"a crossing three legs on, 20 cm left", kCrossingThreeOn, {}, "ABCDEF", 0.2, 0.1, true, false},
      {"a crossing three legs on, 5 cm right", kCrossingThreeOn, {}, "ABCDEF", -0.05, 0.2, true, false},
      {"a crossing six legs on", kCrossingSixOn, {}, "ABCDEFGHI", 0, 0.1, true, false},
      {"a crossing six legs on, 20 cm right", kCrossingSixOn, {}, "ABCDEFGHI", -0.2, 0.2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_->hub().clear();
    const Art art = Read(c.art, c.nudges, c.walk);
    const std::size_t before = route_->receivedCount();
    const std::uint64_t series = manager_->m_Series;
    ShowAnswer(art, c.heights);
    ASSERT_TRUE(manager_->check_updating) << "the route is shown and followed";
    Walk(
        Aside(art.stops, c.aside), [&](std::size_t) { return manager_->check_updating; }, c.step);
    if (c.replans) {
      EXPECT_FALSE(manager_->check_updating) << "the user left the route: the following pauses for a re-plan";
      EXPECT_TRUE(RunUntil([&] { return route_->receivedCount() > before; })) << "and asks for a route";
      EXPECT_EQ(arrivals_, 0);
    } else {
      Settle();
      EXPECT_EQ(manager_->m_Series, series) << "a walk along the route never re-plans";
      EXPECT_EQ(route_->receivedCount(), before) << "nor asks for a route";
      EXPECT_EQ(arrivals_, 1) << "it arrives, once";
      EXPECT_LE(worstRise_, 1e-3) << "the remaining distance never rises by more than the walker moved";
      EXPECT_LE(worstClimb_, 0.5) << "nor climbs back while the walker goes on along the route";
    }
    RunUntil([&] { return !manager_->m_IsGettingNavigationInfo; });
    manager_->CancleNavigation();
  }
}

TEST_F(Following, TheNextPointAtPlacesOnAndBesideTheRoute) {
  // Walked to the last stop: the route point the user then heads for, and still on the route.
  struct Case {
    const char* name;
    std::vector<std::string> art;
    Nudges nudges;
    std::string walk;
    int index;
  };
  // A 20 m leg east into a right turn south: stop 1 is 2 m before the corner, stop 2 2 cm past it and 5 cm
  // outside it (north), stop 3 1 m along the leg south and 10 cm inside it.
  const std::vector<std::string> corner = {
      "A........1B2",  //
      "..........3.", "............", "............", "............", "............",
      "............", "............", "............", "............",  //
      "D.........C.",
  };
  const Nudges nearTheCorner = {{'2', {-1.98, 0.05}}, {'3', {-0.1, 1.0}}};
  // A 20 m leg north whose next leg comes back to end 6 m east of its start (nearer to a walker on the
  // first leg than the first leg's far end): stop 1 is 4 m along the first leg.
  const std::vector<std::string> backTurn = {
      "B..............",  //
      "...............", "...............", "...............", "...............",
      "...............", "...............", "...............",  //
      "1..............",                                        //
      "...............",                                        //
      "A..C..........D",
  };
  // A 16 m leg north, a loop of ten short legs round a block, and a leg back south 4 m east of the first:
  // the walker goes north 4 m east of the first leg (on the leg back, eleven legs on).
  const std::vector<std::string> comesBack = {
      "E.F.G.H",                                              //
      ".......",                                              //
      "D.....I",                                              //
      ".......",                                              //
      "C.L.K.J",                                              //
      ".......",                                              //
      "B......",                                              //
      "..2....",                                              //
      ".......", ".......", ".......", ".......", ".......",  //
      "..1....",                                              //
      "A.M...N",
  };
  // A 20 m leg north into a right turn east: the walker goes round the corner onto the leg east (stop 2),
  // then back south-east to stop 3, 4.8 m east of the leg north and 5.5 m south of the leg east.
  const std::vector<std::string> steppedBack = {
      "B2........C",                                                              //
      "...........", "...........",                                               //
      "..3........",                                                              //
      "...........", "...........", "...........", "...........", "...........",  //
      "1..........",                                                              //
      "A..........",
  };
  const Case cases[] = {
      {"2 m before the corner: the corner", corner, nearTheCorner, "A1", 1},
      {"just past the corner on its outside: the point after it", corner, nearTheCorner, "12", 2},
      {"on the leg out, inside the corner: the point after it", corner, nearTheCorner, "13", 2},
      {"on a leg whose next one ends nearer: the end of the leg walked", backTurn, {}, "A1", 1},
      {"4 m beside a leg the route comes back along eleven legs on: the leg walked", comesBack, {}, "12", 1},
      {"stepped back from the leg out to 4.8 m beside the leg in: on the route",
       steppedBack,
       {{'3', {0.8, 0.5}}},
       "1B23",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Art art = Read(c.art, c.nudges, c.walk);
    ShowRoute(art);
    Walk(art, [&](std::size_t) { return manager_->check_updating; });
    EXPECT_TRUE(manager_->check_updating) << "the user is on the route";
    EXPECT_EQ(manager_->m_StartIndex, c.index);
    manager_->CancleNavigation();
  }
}

TEST_F(Following, ARePlannedLongRouteIsFollowedFromItsStart) {
  // Far along a long route, the re-plan's answer is another long route from where the user stands: the
  // user is at its start, not at the index they had reached on the old one.
  Art first;
  for (int i = 0; i < 16; ++i)
    first.route.emplace_back(351190.0 + (i % 2) * 3.0, 3456740.0 + 4.0 * i, kGround);
  first.stops = {Vector3d(first.route[0].x, first.route[0].y, kGround + kEyeHeight),
                 Vector3d(first.route[12].x, first.route[12].y, kGround + kEyeHeight)};
  ShowRoute(first);
  Walk(first.stops);
  ASSERT_GE(manager_->m_StartIndex, 12) << "the walk went far along the first route";
  // The new route starts where the user stands and winds east.
  std::vector<Vector3d> second;
  for (int i = 0; i < 16; ++i)
    second.emplace_back(first.stops.back().x + 4.0 * i, first.stops.back().y + (i % 2) * 3.0, kGround);
  const std::uint64_t series = manager_->m_Series;
  manager_->Show(second, std::vector<double>(second.size(), 0.0), Data(second.size()));
  std::vector<Vector3d> walk;
  for (const Vector3d& p : second)
    walk.emplace_back(p.x, p.y, kGround + kEyeHeight);
  Walk(walk, [&](std::size_t) { return manager_->check_updating; });
  EXPECT_EQ(manager_->m_Series, series) << "the new route is walked without a re-plan";
  EXPECT_EQ(arrivals_, 1) << "to its end";
}

// The frames' own Update follows the route (a session manager reports Tracking). The quit's lifecycle step
// stops the AR session before that frame's Update, and the stopped session's pose is where the user never
// stood: here 6 m beside the route and far from where the route was shown.
class FollowingAtTheQuit : public Following {
 protected:
  void SetUp() override {
    Following::SetUp();
    // The session manager reads the built-in configuration as it wakes: the stand-ins' addresses stay.
    const auto config = ResourceManager::m_GameConfig;
    auto& session = SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    ResourceManager::m_GameConfig = config;
    session.setSessionStatus(VireSessionStatus::Tracking);
    ShowRoute(art_);
    Frame();
  }

  // The app quits with the pose 6 m beside the route; answers whether anything of the navigation was sent
  // or drawn after it, in the quit frame or later.
  void QuitAside() {
    const std::size_t progress = Messages("navigateMessage").size();
    const std::uint64_t series = manager_->m_Series;
    const std::uint64_t shown = manager_->m_ShownRoutes;
    const std::size_t received = route_->receivedCount();
    PlaceUser(art_.stops.back());
    engine_.lifecycle().SimulateQuit();
    Frame();
    RunFor(0.5);
    Settle();
    EXPECT_EQ(Messages("navigateMessage").size(), progress) << "after the quit no progress is reported";
    EXPECT_EQ(manager_->m_Series, series) << "nor a route asked for";
    EXPECT_EQ(route_->receivedCount(), received);
    EXPECT_EQ(manager_->m_ShownRoutes, shown) << "nor an answer drawn";
    EXPECT_TRUE(Messages("navigationComplete").empty());
  }

  const Art art_ = Read(kStraight, {}, "13");
};

TEST_F(FollowingAtTheQuit, AFollowedRouteSendsNothingAfterTheQuit) {
  ASSERT_FALSE(Messages("navigateMessage").empty()) << "the frames report the progress";
  QuitAside();
}

TEST_F(FollowingAtTheQuit, ARePlanAnsweredAfterTheQuitIsNotDrawn) {
  route_->ScriptNext({.kind = Script::Kind::Route, .delaySeconds = 0.3});
  PlaceUser(art_.stops.back());
  Frame();
  ASSERT_FALSE(manager_->check_updating) << "the walk 6 m aside re-plans";
  ASSERT_TRUE(RunUntil([&] { return route_->receivedCount() == 1; })) << "its request is on its way";
  QuitAside();
}

TEST_F(Following, ATrackingLossSendsError8HidesTheRouteAndRePlansOnTheTenthTrackedFrame) {
  const Art art = Read({
      "C....",
      ".....",
      ".....",
      "B....",
      ".....",
      "1....",
      "A....",
  });
  ShowRoute(art);
  const Vector3d here = art.stops.front();
  Step(here);
  ASSERT_TRUE(manager_->m_NavigationObjs.front()->activeSelf());
  Step(here, false);
  EXPECT_EQ(NavigationErrors(), std::vector<int>{8}) << "the first loss is reported at once";
  for (const auto& segment : manager_->m_NavigationObjs)
    EXPECT_FALSE(segment->activeSelf()) << "the route is hidden while tracking is lost";
  EXPECT_FALSE(manager_->m_EndTargetObj->activeSelf());
  for (int frame = 1; frame <= 9; ++frame) {
    Step(here);
    EXPECT_TRUE(manager_->check_updating) << "tracked frame " << frame << " waits";
    EXPECT_FALSE(manager_->m_NavigationObjs.front()->activeSelf()) << "nothing is drawn while waiting";
  }
  EXPECT_EQ(route_->receivedCount(), 0u);
  Step(here);
  EXPECT_FALSE(manager_->check_updating) << "the 10th tracked frame re-plans, though the user did not move";
  EXPECT_TRUE(RunUntil([&] { return route_->receivedCount() == 1; }));
  EXPECT_EQ(CountError(8), 1) << "within 3 s of the first, no second error 8";
  ASSERT_TRUE(RunUntil([&] { return manager_->check_updating; }));
  ticks_ += 3 * 10'000'000;
  Step(here, false);
  EXPECT_EQ(CountError(8), 2) << "a loss more than 3 s later is reported again";
}

TEST_F(Following, TheSettingsRePlanDistanceDecidesAndAnEmptiedOneCountsAsTheDefault) {
  struct Case {
    const char* name;
    float navResetValue;
    std::string walk;
    double east;  // metres east of stop 5 for its walk (stop 5 lies on the route)
    bool replans;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"an emptied field (0): a walk along the route", 0.0f, "12", 0, false},
      {"an emptied field (0): 6 m aside", 0.0f, "15", 6.0, true},
      {"a negative distance: a walk along the route", -3.0f, "12", 0, false},
      {"not a number: a walk along the route", nan, "12", 0, false},
      {"10 m: 7 m aside stays on the route", 10.0f, "15", 7.0, false},
      {"3 m: 4 m aside has left it", 3.0f, "15", 4.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreferenceManager::navResetValue = c.navResetValue;
    const Art art = Read(kStraight, {{'5', {c.east, 0}}}, c.walk);
    host_->hub().clear();
    const std::size_t before = route_->receivedCount();
    ShowRoute(art);
    Walk(art, [&](std::size_t) { return manager_->check_updating; });
    EXPECT_EQ(!manager_->check_updating, c.replans) << "the re-plan distance of the settings page decides";
    if (c.replans) {
      EXPECT_TRUE(RunUntil([&] { return route_->receivedCount() > before; }));
    } else {
      EXPECT_EQ(route_->receivedCount(), before);
    }
    RunUntil([&] { return !manager_->m_IsGettingNavigationInfo; });
    manager_->CancleNavigation();
  }
  PreferenceManager::navResetValue = PreferenceManager::kInitialNavResetValue;
}

TEST_F(Following, ANavigationStartedAfterOneEndedDuringALossHasItsOwnFollowing) {
  const Vector3d court{351200.0, 3456770.0, 5.5};
  const Vector3d hallDoor{351200.0, 3456816.0, 4.0};
  PlaceUser(court);
  manager_->DoNavigation(hallDoor.x, hallDoor.y, hallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); }));
  Step(court);
  Step(court, false);
  ASSERT_EQ(CountError(8), 1) << "the loss is reported";
  Command("endNavigation");  // the host ends the navigation during the loss
  Frame();
  ASSERT_FALSE(NavigationManager::m_IsNavigating);
  ticks_ += 4 * kSecond;  // long after the error, so that another one would be sent
  manager_->DoNavigation(hallDoor.x, hallDoor.y, hallDoor.z, "Hall");
  ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); }));
  const std::size_t requests = route_->receivedCount();
  ASSERT_EQ(requests, 2u) << "one request for each start";
  for (int i = 0; i < 15; ++i)
    Step(court);
  EXPECT_EQ(CountError(8), 1) << "the new navigation, tracking all along, sends no error 8";
  RunFor(0.1);
  EXPECT_EQ(route_->receivedCount(), requests) << "nor does it re-plan with nobody moving";
  EXPECT_TRUE(manager_->check_updating);
  EXPECT_TRUE(manager_->m_NavigationObjs.front()->activeSelf()) << "its route is drawn";
}

TEST_F(Following, ErrorsAndEndingsOfARePlanLeaveNothingDrawn) {
  struct Case {
    const char* name;
    Script script;
    int error;  // 0: none
    bool interrupted;
  };
  const Case cases[] = {
      {"result 1: start outside the area", {.kind = Script::Kind::Result, .result = "1"}, 5, false},
      {"result 2: destination outside the area", {.kind = Script::Kind::Result, .result = "2"}, 6, false},
      {"result 3: the route server failed", {.kind = Script::Kind::Result, .result = "3"}, 6, false},
      {"result 4: start and end too near", {.kind = Script::Kind::Result, .result = "4"}, 7, false},
      {"no path", {.kind = Script::Kind::Malformed, .text = R"({"result": "0"})"}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_->hub().clear();
    const Art art = Read(kStraight, {}, "13");
    ShowRoute(art);
    route_->ScriptNext(c.script);
    Walk(art, [&](std::size_t) { return manager_->check_updating; });
    ASSERT_FALSE(manager_->check_updating) << "the walk 6 m aside re-plans";
    ASSERT_TRUE(RunUntil([&] { return !NavigationManager::m_IsNavigating; }))
        << "the answer ends the navigation";
    EXPECT_EQ(NavigationErrors(), c.error ? std::vector<int>{c.error} : std::vector<int>{});
    EXPECT_EQ(Messages("navigationInterrupt").size(), c.interrupted ? 1u : 0u);
    EXPECT_TRUE(NothingDrawn()) << "the old route and its end marker do not stay on screen";
    EXPECT_FALSE(manager_->m_PosList) << "nor is it followed";
    RunFor(0.1);
    EXPECT_TRUE(NothingDrawn());
  }
}

TEST_F(Following, AFailedRePlanResumesTheOldRoute) {
  // The re-plan's answer has no usable point, or cannot be read: the old route is followed again.
  struct Case {
    const char* name;
    Script script;
  };
  const Case cases[] = {
      {"no usable point", {.kind = Script::Kind::AllMinusOne}},
      {"an unreadable number",
       {.kind = Script::Kind::Malformed, .text = R"({"path": [{"x": "1.0m", "y": 2}]})"}},
      {"not JSON", {.kind = Script::Kind::Malformed, .text = "route unavailable"}},
      {"an HTML page",
       {.kind = Script::Kind::Malformed, .text = "<html><body>502 Bad Gateway</body></html>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_->hub().clear();
    ClearLog();
    const Art art = Read(kStraight, {}, "13");
    ShowRoute(art);
    const auto route = manager_->m_UtmPosList;
    route_->ScriptNext(c.script);
    Walk(art, [&](std::size_t) { return manager_->check_updating; });
    ASSERT_FALSE(manager_->check_updating) << "the walk 6 m aside re-plans";
    ASSERT_TRUE(RunUntil([&] { return Logged("Fail to rearrange route"); })) << "the re-plan fails";
    EXPECT_TRUE(manager_->check_updating) << "the old route is followed again";
    EXPECT_TRUE(NavigationManager::m_IsNavigating);
    EXPECT_TRUE(Messages("navigationInterrupt").empty()) << "a failed re-plan does not end the navigation";
    EXPECT_FALSE(manager_->m_IsGettingNavigationInfo);
    ASSERT_TRUE(manager_->m_PosList);
    EXPECT_EQ(manager_->m_UtmPosList.size(), route.size()) << "the old route";
    const std::size_t reports = reports_.size();
    Step(art.stops.back());
    EXPECT_EQ(reports_.size(), reports + 1) << "and reported on";
    manager_->CancleNavigation();
  }
}

TEST_F(Following, ARePlanWithinSixMetresOfTheDestinationArrivesOnce) {
  // Tracking is lost and comes back 4 m before the end: the re-plan after the wait finds the destination
  // near and finishes the navigation instead of asking for a route.
  const Art art = Read(kStraight, {{'2', {0, 4}}}, "12");  // stop 2 4 m before B
  ShowRoute(art);
  const Vector3d nearEnd = art.stops.back();
  Step(nearEnd, false);
  for (int frame = 1; frame <= 10; ++frame)
    Step(nearEnd);
  EXPECT_TRUE(Logged("WARN: from_pos is nearby to_pos， 定位中断"));
  EXPECT_EQ(Messages("navigationComplete").size(), 1u) << "the re-plan arrives";
  EXPECT_FALSE(manager_->check_updating) << "and the following stops";
  for (int frame = 0; frame < 10; ++frame)
    Step(nearEnd);
  RunFor(0.1);
  EXPECT_EQ(Messages("navigationComplete").size(), 1u) << "once";
  EXPECT_EQ(route_->receivedCount(), 0u) << "no route is asked for";
  EXPECT_TRUE(NavigationManager::m_IsNavigating) << "until the host ends it";
}

TEST_F(Following, OffTheRouteRePlansOnlyOnceTheUserMovedTwoMetres) {
  // Shown with the user standing 6 m east of the route (where the re-plan began): standing and small steps
  // do not re-plan again; 2.5 m away from there does.
  const Art art = Read(kStraight, {}, "3");
  ShowRoute(art);
  const Vector3d here = art.stops.front();
  for (double north : {0.0, 0.0, 1.0, 1.5, 1.9}) {
    Step(Vector3d(here.x, here.y + north, here.z));
    EXPECT_TRUE(manager_->check_updating) << "moved " << north << " m: no re-plan";
  }
  EXPECT_EQ(static_cast<int>(reports_.size()), steps_) << "the route is followed meanwhile";
  Step(Vector3d(here.x, here.y + 2.5, here.z));
  EXPECT_FALSE(manager_->check_updating) << "moved 2.5 m and 6 m off the route: a re-plan";
  EXPECT_TRUE(RunUntil([&] { return route_->receivedCount() == 1; }));
}

TEST_F(Following, Error8IsRepeatedDuringTheWaitAfterALoss) {
  const Art art = Read(kStraight, {}, "12");
  ShowRoute(art);
  const Vector3d here = art.stops.front();
  Step(here, false);
  ASSERT_EQ(CountError(8), 1);
  Step(here);  // waiting frame 1
  EXPECT_EQ(CountError(8), 1) << "within 3 s of the last, no second error";
  ticks_ += 4 * kSecond;
  Step(here);  // waiting frame 2, 4 s later
  EXPECT_EQ(CountError(8), 2) << "a waiting frame more than 3 s after the last error 8 sends it again";
  EXPECT_TRUE(manager_->check_updating);
  EXPECT_FALSE(manager_->m_NavigationObjs.front()->activeSelf()) << "still nothing drawn while waiting";
}

}  // namespace
}  // namespace navtest
