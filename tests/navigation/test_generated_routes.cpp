// Following generated routes as a visit walks them. Seeded and table-driven: one row a kind of route (right,
// mixed and acute turns; a point listed twice at the start, in a straight run and at a corner; a route
// crossing itself two, three and six legs on; routes without heights; two points and 200). Each route is
// walked exactly along it, and 5 and 20 cm to either side with the visits' position noise (the alignment's
// error and a slow drift), at 1.5, 3 and 6 m/s: it is never re-planned, it arrives once, and the remaining
// distance never rises by more than the walker moved between two frames, nor climbs back while they go on.
// Walked to a place 6 m beside it, it is re-planned.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "tests/navigation/FollowingFixture.h"

namespace navtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Metres in the route's own plane: x east, y north.
struct Flat {
  double x = 0, y = 0;
};
Flat operator+(Flat a, Flat b) {
  return {a.x + b.x, a.y + b.y};
}
Flat operator-(Flat a, Flat b) {
  return {a.x - b.x, a.y - b.y};
}
Flat operator*(Flat a, double f) {
  return {a.x * f, a.y * f};
}
double Length(Flat a) {
  return std::hypot(a.x, a.y);
}
double Cross(Flat a, Flat b) {
  return a.x * b.y - a.y * b.x;
}

double PointToLeg(Flat p, Flat a, Flat b) {
  const Flat ab = b - a;
  const double length2 = ab.x * ab.x + ab.y * ab.y;
  const double t =
      length2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2, 0.0, 1.0) : 0.0;
  return Length(p - (a + ab * t));
}

double LegToLeg(Flat a, Flat b, Flat c, Flat d) {
  const double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a), d3 = Cross(d - c, a - c),
               d4 = Cross(d - c, b - c);
  if (d1 * d2 < 0 && d3 * d4 < 0) return 0;
  return std::min({PointToLeg(a, c, d), PointToLeg(b, c, d), PointToLeg(c, a, b), PointToLeg(d, a, b)});
}

enum class Kind {
  RightTurns,
  MixedTurns,
  AcuteTurns,
  RepeatedStart,
  RepeatedMiddle,
  RepeatedCorner,
  CrossingTwoOn,
  CrossingThreeOn,
  CrossingSixOn,
  WithoutHeights,
  TwoPoints,
  Dense,
};

struct Shape {
  const char* name;
  Kind kind;
  int routes;
  std::uint32_t seed;  // of the first route; the others follow it
};
void PrintTo(const Shape& shape, std::ostream* out) {
  *out << shape.name;
}

// A generated route: its points as the answer lists them (a point listed twice included), and the walk
// that leaves it to a place 6 m beside it.
struct Route {
  std::vector<Flat> points;
  bool heights = true;
  std::vector<Flat> aside;
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  Route Make(Kind kind) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      Route route;
      route.points = Points(kind);
      route.heights = kind != Kind::WithoutHeights;
      if (Usable(route, kind)) return route;
    }
    ADD_FAILURE() << "no usable route of this kind was generated";
    return {};
  }

 private:
  double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(rng_); }
  int Index(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }
  double Sign() { return Index(2) == 0 ? -1.0 : 1.0; }

  // `legs` legs of 4 to 10 m (or as given), each turning from the last by one of `turns` (degrees) to either
  // side.
  std::vector<Flat> ByTurns(int legs, const std::vector<double>& turns, double shortest = 4,
                            double longest = 10) {
    double heading = Uniform(0, 2 * kPi);
    std::vector<Flat> points{{0, 0}};
    for (int i = 0; i < legs; ++i) {
      if (i > 0)
        heading +=
            Sign() * turns[static_cast<std::size_t>(Index(static_cast<int>(turns.size())))] * kPi / 180;
      const double length = Uniform(shortest, longest);
      points.push_back(points.back() + Flat{std::cos(heading), std::sin(heading)} * length);
    }
    return points;
  }

  // A drawn shape, turned, scaled, mirrored and each point moved by up to `jitter` metres.
  std::vector<Flat> Placed(std::vector<Flat> shape, double jitter = 0.3) {
    const double turn = Uniform(0, 2 * kPi), scale = Uniform(0.7, 1.0), mirror = Sign();
    for (Flat& p : shape) {
      const Flat q{p.x * mirror * scale, p.y * scale};
      p = Flat{q.x * std::cos(turn) - q.y * std::sin(turn), q.x * std::sin(turn) + q.y * std::cos(turn)} +
          Flat{Uniform(-jitter, jitter), Uniform(-jitter, jitter)};
    }
    return shape;
  }

  std::vector<Flat> Points(Kind kind) {
    const std::vector<double> right{90}, mixed{0, 30, 60, 90}, acute{0, 90, 105, 120, 130, 140};
    const int legs = 2 + Index(4);  // 3 to 6 points
    switch (kind) {
      case Kind::RightTurns:
        return ByTurns(legs, right);
      case Kind::MixedTurns:
      case Kind::WithoutHeights:
        return ByTurns(legs, mixed);
      case Kind::AcuteTurns:
        return ByTurns(legs, acute);
      case Kind::RepeatedStart: {
        std::vector<Flat> points = ByTurns(legs, mixed);
        points.insert(points.begin(), points.front());
        return points;
      }
      case Kind::RepeatedMiddle: {
        // A point in the middle of a leg, listed twice: the run goes on straight through it.
        std::vector<Flat> points = ByTurns(legs, right);
        const std::size_t k = static_cast<std::size_t>(Index(static_cast<int>(points.size()) - 1));
        const Flat middle = (points[k] + points[k + 1]) * 0.5;
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(k) + 1, {middle, middle});
        return points;
      }
      case Kind::RepeatedCorner: {
        std::vector<Flat> points = ByTurns(std::max(legs, 2), right);
        const std::size_t corner = 1 + static_cast<std::size_t>(Index(static_cast<int>(points.size()) - 2));
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(corner), points[corner]);
        return points;
      }
      case Kind::CrossingTwoOn:
        return Placed({{0, 0}, {0, 20}, {6, 14}, {-6, 14}, {-12, 28}});
      case Kind::CrossingThreeOn:
        return Placed({{0, 0}, {0, 20}, {8, 20}, {8, 12}, {-6, 12}, {-6, 30}});
      case Kind::CrossingSixOn:
        return Placed({{0, 0}, {0, 24}, {8, 24}, {8, 18}, {14, 18}, {14, 10}, {8, 10}, {-6, 10}, {-10, 34}});
      case Kind::TwoPoints:
        return ByTurns(1, right, 12, 30);
      case Kind::Dense: {
        // 200 points a quarter of a metre apart, winding gently.
        std::vector<Flat> points;
        for (int i = 0; i < 200; ++i)
          points.push_back({2.5 * std::sin(i * 0.08), 0.25 * i});
        return Placed(points, 0.0);
      }
    }
    return {};
  }

  // Whether the route is one a walk can follow to its end: its end lies 8 m from every leg before its last
  // 12 m (else the walk arrives on the way), its legs keep 3 m from the legs not next to them (but where it
  // is drawn to cross itself or winds densely), and it has a place 6 m from all of it, away from its end, to
  // walk to.
  bool Usable(Route& route, Kind kind) {
    std::vector<Flat> line;
    for (const Flat& p : route.points)
      if (line.empty() || Length(p - line.back()) > 1e-6) line.push_back(p);
    const std::size_t legs = line.size() - 1;
    const Flat end = line.back();
    double toEnd = 0;  // metres along the route from the end of leg k to the route's end
    for (std::size_t k = legs; k-- > 0;) {
      if (toEnd >= 12 && PointToLeg(end, line[k], line[k + 1]) < 8) return false;
      toEnd += Length(line[k + 1] - line[k]);
    }
    const bool crossing =
        kind == Kind::CrossingTwoOn || kind == Kind::CrossingThreeOn || kind == Kind::CrossingSixOn;
    if (!crossing && kind != Kind::Dense)
      for (std::size_t k = 0; k < legs; ++k)
        for (std::size_t j = k + 2; j < legs; ++j)
          if (LegToLeg(line[k], line[k + 1], line[j], line[j + 1]) < 3) return false;
    auto fromRoute = [&](Flat q) {
      double nearest = 1e9;
      for (std::size_t k = 0; k < legs; ++k)
        nearest = std::min(nearest, PointToLeg(q, line[k], line[k + 1]));
      return nearest;
    };
    // Places along the route a metre apart, from a random one on, each tried on both sides.
    std::vector<std::pair<std::size_t, double>> places;
    for (std::size_t k = 0; k < legs; ++k) {
      const double length = Length(line[k + 1] - line[k]);
      for (double at = std::min(0.5, length / 2); at < length; at += 1.0)
        places.emplace_back(k, at);
    }
    const std::size_t first = static_cast<std::size_t>(Index(static_cast<int>(places.size())));
    for (std::size_t i = 0; i < places.size(); ++i) {
      const auto [k, at] = places[(first + i) % places.size()];
      const Flat direction = (line[k + 1] - line[k]) * (1.0 / Length(line[k + 1] - line[k]));
      const Flat place = line[k] + direction * at;
      for (double side : {1.0, -1.0}) {
        const Flat aside = place + Flat{-direction.y, direction.x} * (6.0 * side);
        if (fromRoute(aside) < 5.6 || Length(place - end) < 8 || Length(aside - end) < 8 ||
            Length(aside - line.front()) < 3)
          continue;
        route.aside.assign(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        route.aside.push_back(place);
        route.aside.push_back(aside);
        return true;
      }
    }
    return false;
  }

  std::mt19937 rng_;
};

class GeneratedRoutes : public Following, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    Following::SetUp();
    // Thousands of following steps: the reports are watched here, not sent on to the host, and the ground
    // under the routes takes the lay-out's rays (so each route point is grounded once).
    forwardToHost_ = false;
    auto ground = SceneObject::Create("ground");
    ground->SetLayer(10);
    ground->AddComponent<platform::physics::BoxCollider>().SetSize(Vector3(400, 1, 400));
    ground->transform().SetPosition(SceneF(Vector3d(351200.0, 3456790.0, kGround - 0.5)));
    platform::physics::Physics::SyncTransforms();
  }

  // The route laid in the sample site's garden (UTM), with the walker's stops at eye height.
  static Art Laid(const Route& route, const std::vector<Flat>& walk) {
    const Flat origin{351200.0, 3456790.0};
    Art art;
    for (const Flat& p : route.points)
      art.route.emplace_back(origin.x + p.x, origin.y + p.y, kGround);
    for (const Flat& p : walk)
      art.stops.emplace_back(origin.x + p.x, origin.y + p.y, kGround + kEyeHeight);
    return art;
  }

  static std::string Describe(const Route& route) {
    std::ostringstream text;
    text.precision(3);
    text << std::fixed << (route.heights ? "" : "without heights: ");
    for (std::size_t i = 0; i < route.points.size() && i < 12; ++i)
      text << "(" << route.points[i].x << ", " << route.points[i].y << ") ";
    if (route.points.size() > 12) text << "... (" << route.points.size() << " points)";
    return text.str();
  }

  // Where the tracking reports a walker: off by the last alignment's error (10 cm) and a drift that
  // wanders slowly within another 10 cm.
  void VisitNoise(std::mt19937& rng) {
    const double direction = std::uniform_real_distribution<double>(0, 2 * kPi)(rng);
    const Flat alignment{0.1 * std::cos(direction), 0.1 * std::sin(direction)};
    noise_ = [alignment, drift = Flat{}, &rng](const Vector3d& at) mutable {
      std::normal_distribution<double> wander(0.0, 0.004);
      drift = drift + Flat{wander(rng), wander(rng)};
      if (Length(drift) > 0.1) drift = drift * (0.1 / Length(drift));
      return Vector3d(at.x + alignment.x + drift.x, at.y + alignment.y + drift.y, at.z);
    };
  }
};

// One row a kind of route; each is its own test (a few thousand following steps), so that they run side by
// side.
const Shape kShapes[] = {
    {"RightTurns", Kind::RightTurns, 5, 52000},
    {"TurnsOf0To90Degrees", Kind::MixedTurns, 2, 52100},
    {"AcuteTurns", Kind::AcuteTurns, 2, 52200},
    {"TheFirstPointListedTwice", Kind::RepeatedStart, 2, 52300},
    {"APointInAStraightRunListedTwice", Kind::RepeatedMiddle, 2, 52400},
    {"ACornerListedTwice", Kind::RepeatedCorner, 2, 52500},
    {"ACrossingTwoLegsOn", Kind::CrossingTwoOn, 2, 52600},
    {"ACrossingThreeLegsOn", Kind::CrossingThreeOn, 2, 52700},
    {"ACrossingSixLegsOn", Kind::CrossingSixOn, 1, 52800},
    {"WithoutHeights", Kind::WithoutHeights, 2, 52900},
    {"TwoPoints", Kind::TwoPoints, 2, 53000},
    {"TwoHundredPointsAQuarterOfAMetreApart", Kind::Dense, 1, 53100},
};

TEST_P(GeneratedRoutes, AWalkAlongTheRouteArrivesOnceAndSixMetresAsideRePlans) {
  const Shape& shape = GetParam();
  constexpr std::array<double, 5> kAside{0.0, 0.05, -0.05, 0.2, -0.2};  // metres to the left
  constexpr std::array<double, 3> kSpeed{1.5, 3.0, 6.0};                // metres a second, 30 frames a second
  std::size_t replans = 0;
  for (int r = 0; r < shape.routes; ++r) {
    const std::uint32_t seed = shape.seed + static_cast<std::uint32_t>(r);
    Generator generator(seed);
    std::mt19937 noise(seed);
    SCOPED_TRACE(std::string(shape.name) + ", seed " + std::to_string(seed));
    const Route route = generator.Make(shape.kind);
    ASSERT_FALSE(route.points.empty());
    SCOPED_TRACE(Describe(route));
    for (double aside : kAside) {
      for (double speed : kSpeed) {
        SCOPED_TRACE("walked " + std::to_string(aside) + " m to the left at " + std::to_string(speed) +
                     " m/s");
        const Art art = Laid(route, route.points);
        const std::uint64_t series = manager_->m_Series;
        ShowAnswer(art, route.heights);
        if (aside == 0)
          noise_ = {};
        else
          VisitNoise(noise);
        Walk(
            Aside(art.stops, aside), [&](std::size_t) { return manager_->check_updating; }, speed / 30.0);
        EXPECT_EQ(manager_->m_Series, series) << "a walk along the route is never re-planned";
        EXPECT_EQ(arrivals_, 1) << "it arrives, once";
        EXPECT_LE(worstRise_, 1e-3) << "the remaining distance never rises by more than the walker moved";
        EXPECT_LE(worstClimb_, 0.5) << "nor climbs back while the walker goes on along the route";
        manager_->CancleNavigation();
        reports_.clear();
      }
    }
    noise_ = {};
    const Art art = Laid(route, route.aside);
    const std::uint64_t series = manager_->m_Series;
    ShowAnswer(art, route.heights);
    Walk(
        art.stops, [&](std::size_t) { return manager_->check_updating; }, 0.1);
    EXPECT_EQ(manager_->m_Series, series + 1) << "6 m beside the route the walk is re-planned";
    EXPECT_EQ(arrivals_, 0);
    replans += manager_->m_Series - series;
    // The re-plan's answer is taken before the next route is shown.
    RunUntil([&] { return !manager_->m_IsGettingNavigationInfo; });
    manager_->CancleNavigation();
  }
  Settle();
  EXPECT_EQ(route_->receivedCount(), replans) << "the only route requests are the re-plans 6 m aside";
}

INSTANTIATE_TEST_SUITE_P(Routes, GeneratedRoutes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace navtest
