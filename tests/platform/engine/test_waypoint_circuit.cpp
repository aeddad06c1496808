// The looped waypoint route: positions and directions by distance on a square drawn here, distances past
// the length and below zero wrapping round, the children as waypoints, and routes without length.
//
//   D(0,10) <---- C(10,10)
//     |             ^
//     v             |
//   A(0,0)  ----> B(10,0)      (x right, z up the page; 40 m round)
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WaypointCircuit.h"

namespace {

using platform::engine::Engine;
using platform::engine::SceneObject;
using platform::engine::Vector3;
using platform::engine::WaypointCircuit;

// Asks a closed route for the position and direction at a distance and compares them with values
// worked out by hand, within a small tolerance. The waypoints come either from the list of points
// or, when that is empty, from the child objects in their order. The last leg leads back to the
// first waypoint and counts towards the length, which is also the period by which distances wrap.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
  EXPECT_NEAR(Vector3::Distance(a, b), 0.0f, 1e-4f) << what << ": " << a << " vs " << b;
}

TEST(WaypointCircuit, AnswersPositionAndDirectionByDistanceRoundTheLoop) {
  Engine engine;
  auto& route = SceneObject::Create("route")->AddComponent<WaypointCircuit>();
  route.points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  EXPECT_FLOAT_EQ(route.Length(), 40.0f) << "the closing leg D->A counts";
  struct Case {
    float distance;
    Vector3 position, direction;
  };
  // Worked by legs: 12 is the whole of A->B plus 2 up B->C, and 25 is 5 into C->D. Wrapping by 40
  // turns 52 into 12, -1 and -41 both into 39, and 40 into 0, where the direction is already that
  // of the first leg.
  const Case cases[] = {
      {0, {0, 0, 0}, {1, 0, 0}},    {2.5f, {2.5f, 0, 0}, {1, 0, 0}}, {12, {10, 0, 2}, {0, 0, 1}},
      {25, {5, 0, 10}, {-1, 0, 0}}, {39, {0, 0, 1}, {0, 0, -1}},     {40, {0, 0, 0}, {1, 0, 0}},
      {52, {10, 0, 2}, {0, 0, 1}},  {-1, {0, 0, 1}, {0, 0, -1}},     {-41, {0, 0, 1}, {0, 0, -1}}};
  for (const Case& c : cases) {
    const auto point = route.GetRoutePoint(c.distance);
    ExpectNear(point.position, c.position, "position at " + std::to_string(c.distance));
    ExpectNear(point.direction, c.direction, "direction at " + std::to_string(c.distance));
  }
}

TEST(WaypointCircuit, ChildrenAreTheWaypointsWhenNoPointsAreGiven) {
  Engine engine;
  auto root = SceneObject::Create("route");
  auto& route = root->AddComponent<WaypointCircuit>();
  // A right triangle with legs of 4 and 3 and a closing side of 5, so the lengths and directions
  // come out as short decimals.
  const Vector3 corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}};
  for (int i = 0; i < 3; ++i) {
    auto child = SceneObject::Create("wp" + std::to_string(i));
    child->transform().SetParent(&root->transform());
    child->transform().SetPosition(corners[i]);
  }
  EXPECT_FLOAT_EQ(route.Length(), 12.0f) << "3 + 4 + 5";
  // 5.5 is the first leg of 4 plus 1.5 along z.
  ExpectNear(route.GetRoutePosition(5.5f), {4, 0, 1.5f}, "on the second leg");
  // The closing leg starts at 4 + 3 = 7 and runs from (4,0,3) to the origin, so its direction is
  // (-4,0,-3) / 5.
  ExpectNear(route.GetRouteDirection(10), {-0.8f, 0, -0.6f}, "on the closing leg");
  root->transform().GetChild(1)->SetPosition({8, 0, 0});
  ExpectNear(route.GetRoutePosition(4), {4, 0, 0}, "the route follows its children");
}

TEST(WaypointCircuit, RoutesWithoutLengthStandStill) {
  Engine engine;
  auto root = SceneObject::Create("route");
  // Away from the origin, so that the object's position cannot be mistaken for a default of zero.
  root->transform().SetPosition({1, 2, 3});
  auto& route = root->AddComponent<WaypointCircuit>();
  ExpectNear(route.GetRoutePosition(5), {1, 2, 3}, "no waypoints: the object's own position");
  EXPECT_EQ(route.GetRouteDirection(5), Vector3::zero());
  // Two points but a total length of 0: there is nothing to wrap the distance by and no leg to
  // normalise, yet the answers must be finite.
  route.points = {{2, 0, 0}, {2, 0, 0}};
  ExpectNear(route.GetRoutePosition(7), {2, 0, 0}, "two equal waypoints");
  EXPECT_EQ(route.GetRouteDirection(7), Vector3::zero());
}

}  // namespace
