// Following a shown route, drawn as ASCII art: letters are the route's points in alphabetical order, digits
// the stops of the walk in order (the walker goes straight from one to the next in half-metre steps, one
// following step each); every character is 2 m, north up, east to the right. The art sits in the sample
// site's court and garden, so a re-plan asks the route stand-in for a real route.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/navigation/NavFixture.h"

namespace navtest {
namespace {

constexpr double kCell = 2.0;           // metres per character
constexpr double kWestEdge = 351176.0;  // easting of the art's first column
constexpr double kNorthEdge = 3456814.0;
constexpr double kGround = 4.0;
constexpr double kEyeHeight = 1.5;

struct Art {
  std::vector<Vector3d> route;  // UTM
  std::vector<Vector3d> stops;  // UTM, at eye height
};

Art Read(const std::vector<std::string>& lines) {
  std::map<char, Vector3d> letters, digits;
  for (std::size_t row = 0; row < lines.size(); ++row)
    for (std::size_t col = 0; col < lines[row].size(); ++col) {
      const char c = lines[row][col];
      const Vector3d at(kWestEdge + kCell * static_cast<double>(col),
                        kNorthEdge - kCell * static_cast<double>(row), kGround);
      if (c >= 'A' && c <= 'Z') letters[c] = at;
      if (c >= '1' && c <= '9') digits[c] = Vector3d(at.x, at.y, kGround + kEyeHeight);
    }
  Art art;
  for (const auto& [c, p] : letters)
    art.route.push_back(p);
  for (const auto& [c, p] : digits)
    art.stops.push_back(p);
  return art;
}

class Following : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    LocalMode();
    manager_->SetTickSource([this] { return ticks_; });
    manager_->RegisterNavigationListener([this](const NavigationStatus& s) {
      reports_.push_back(s);
      APITest::UpdateNavigationInfo(s);
    });
  }

  // Shows the art's route (statuses: straight, turns as given, the end) with the walker at its first stop.
  void ShowRoute(const Art& art, std::vector<int> statuses = {}) {
    if (statuses.empty()) statuses.assign(art.route.size(), 1);
    statuses.back() = 9;
    std::vector<NavigationManager::NaviData> data;
    for (int s : statuses)
      data.push_back({"", "1", s});
    PlaceUser(art.stops.front());
    NavigationManager::m_IsNavigating = true;
    manager_->m_CurrentDestinationName = "Hall";
    manager_->m_DestinationPostion = art.route.back();
    manager_->Show(art.route, std::vector<double>(art.route.size(), 0.0), data);
  }

  // One following step with the walker at a UTM point.
  void Step(const Vector3d& at, bool tracking = true) {
    ticks_ += 333'333;  // a frame of 1/30 s
    PlaceUser(at);
    manager_->FollowStep(tracking, SceneF(at));
    ++steps_;
  }

  // Walks from stop to stop; `each` runs after every step with the index of the stop walked to.
  void Walk(const Art& art, const std::function<bool(std::size_t)>& each = {}) {
    for (std::size_t k = 1; k < art.stops.size(); ++k) {
      const Vector3d a = art.stops[k - 1], b = art.stops[k];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      const int n = std::max(1, static_cast<int>(std::ceil(length / 0.5)));
      for (int i = 1; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        Step(Vector3d(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z));
        if (each && !each(k)) return;
      }
    }
  }

  std::int64_t ticks_ = 0;
  int steps_ = 0;
  std::vector<NavigationStatus> reports_;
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

}  // namespace
}  // namespace navtest
