// Ray, Plane, Bounds and Rect: ray casts, containment, overlap and distances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Plane.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Rect.h"

namespace platform::engine {
namespace {

// Checks rays, planes, boxes and rectangles against values worked out by hand, starting with the
// ray whose direction (0, 0, 10) must be stored with length 1, so that 2.5 means metres and not
// multiples of 10. The ray is the shared input: the plane and box tests each run a table of rays
// through a cast that returns hit or miss and writes a distance. The remaining tests check
// containment, overlap, nearest points and edits that change an object in place. Cases on a
// boundary, such as touching boxes or a point on an edge, fix which side counts as inside.
TEST(MathRay, DirectionIsNormalisedAndPointsAreAlongIt) {
  const Ray ray({1, 0, 0}, {0, 0, 10});
  EXPECT_EQ(ray.direction(), Vector3::forward()) << "a ray's direction must be unit length";
  EXPECT_EQ(ray.GetPoint(2.5f), Vector3(1, 0, 2.5f)) << "GetPoint(d) is d metres along the ray";
  EXPECT_EQ(Ray().direction(), Vector3::forward()) << "a default ray looks forward";
}

TEST(MathPlane, RaycastFindsTheCrossingAheadOnly) {
  struct Case {
    const char* what;
    Ray ray;
    bool hit;
    float enter;
  };
  const Plane ground(Vector3::up(), Vector3(0, 1, 0));  // y = 1, normal up
  // For the slanted ray the direction becomes (0, -1, 1) / sqrt(2), so each metre travelled drops
  // 1 / sqrt(2) metres. Falling the 3 metres from y = 4 to y = 1 therefore takes 3 * sqrt(2) along
  // the ray.
  const std::vector<Case> cases = {
      {"straight down from above", Ray({0, 5, 0}, Vector3::down()), true, 4.0f},
      {"slanted from above", Ray({0, 4, 0}, {0, -1, 1}), true, 3.0f * std::sqrt(2.0f)},
      {"up from below", Ray({2, -1, 3}, Vector3::up()), true, 2.0f},
      {"pointing away", Ray({0, 5, 0}, Vector3::up()), false, -4.0f},
      {"parallel", Ray({0, 5, 0}, Vector3::right()), false, 0.0f},
      {"parallel in the plane", Ray({0, 1, 0}, Vector3::forward()), false, 0.0f},
  };
  for (const auto& c : cases) {
    // No case expects 123, so a Raycast that returns false without writing enter fails here. A
    // miss still has a defined result: -4 when the plane lies behind, 0 when the ray is parallel.
    float enter = 123.0f;
    EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.what;
    EXPECT_NEAR(enter, c.enter, 1e-5f)
        << c.what << ": enter is the signed distance along the ray (0 if parallel)";
    // Only a hit yields a point on the plane. The parallel ray at y = 5 reports 0, and its point
    // there is still 4 metres above the ground.
    if (c.hit) {
      EXPECT_NEAR(ground.GetDistanceToPoint(c.ray.GetPoint(enter)), 0.0f, 1e-5f) << c.what;
    }
  }
}

TEST(MathPlane, SidesDistancesAndThreePoints) {
  const Plane p(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
  EXPECT_EQ(p.normal(), Vector3::forward()) << "Set3Points' normal follows Cross(b - a, c - a)";
  EXPECT_NEAR(p.distance(), 0.0f, 1e-6f);
  // The three points lie in z = 2 with normal +z. A point on the plane satisfies dot(normal,
  // point) + distance = 0, so distance is -2, and (5, 5, 5) lies 5 - 2 = 3 metres in front.
  const Plane q(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
  EXPECT_NEAR(q.distance(), -2.0f, 1e-6f);
  EXPECT_NEAR(q.GetDistanceToPoint({5, 5, 5}), 3.0f, 1e-6f) << "distance is positive on the normal's side";
  EXPECT_NEAR(q.GetDistanceToPoint({0, 0, -1}), -3.0f, 1e-6f);
  EXPECT_TRUE(q.GetSide({0, 0, 3}));
  EXPECT_FALSE(q.GetSide({0, 0, 1}));
  EXPECT_FALSE(q.GetSide({0, 0, 2})) << "a point on the plane is not on the positive side";
  EXPECT_TRUE(q.SameSide({0, 0, 3}, {9, -9, 4}));
  EXPECT_FALSE(q.SameSide({0, 0, 3}, {0, 0, 1}));
  EXPECT_EQ(q.ClosestPointOnPlane({1, 2, 7}), Vector3(1, 2, 2));
  EXPECT_NEAR(q.flipped().GetDistanceToPoint({5, 5, 5}), -3.0f, 1e-6f) << "flipping swaps the sides";
  // Translate changes the plane in place, so it works on a copy. The plane moves from z = 2 to z =
  // 3, which is why the point (0, 0, 3) ends up on it.
  Plane moved = q;
  moved.Translate({0, 0, 1});
  EXPECT_NEAR(moved.GetDistanceToPoint({0, 0, 3}), 0.0f, 1e-6f)
      << "Translate moves the plane with the offset";
  EXPECT_EQ(Plane(Vector3(0, 5, 0), 1.0f).normal(), Vector3::up()) << "the normal is normalised";
}

TEST(MathBounds, IntersectRayReportsEntryDistance) {
  struct Case {
    const char* what;
    Ray ray;
    bool hit;
    float distance;
  };
  const Bounds box(Vector3(0, 0, 5), Vector3(2, 2, 2));  // x, y in [-1, 1], z in [4, 6]
  // The diagonal ray needs 2 units in both x and z to reach x = -1 and z = 4, hence 2 * sqrt(2).
  // The ray past the corner is within the x range while z runs from 1 to 2, far short of 4, so its
  // x and z intervals never overlap.
  const std::vector<Case> cases = {
      {"head on", Ray({0, 0, 0}, Vector3::forward()), true, 4.0f},
      {"from the far side", Ray({0, 0, 10}, Vector3::back()), true, 4.0f},
      {"diagonal", Ray({-3, 0, 2}, {1, 0, 1}), true, 2.0f * std::sqrt(2.0f)},
      {"passing beside", Ray({2, 0, 0}, Vector3::forward()), false, 0.0f},
      {"box behind", Ray({0, 0, 10}, Vector3::forward()), false, 0.0f},
      {"origin inside", Ray({0.5f, 0.5f, 5}, Vector3::right()), true, 0.0f},
      {"grazing an edge", Ray({1, 1, 0}, Vector3::forward()), true, 4.0f},
      {"parallel outside a slab", Ray({0, 1.5f, 0}, Vector3::forward()), false, 0.0f},
      {"missing past a corner", Ray({-3, 0, 0}, {1, 0, 0.5f}), false, 0.0f},
  };
  for (const auto& c : cases) {
    float distance = -1.0f;
    EXPECT_EQ(box.IntersectRay(c.ray, distance), c.hit) << c.what;
    EXPECT_EQ(box.IntersectRay(c.ray), c.hit) << c.what;
    // The distance column is a filler for misses, and what IntersectRay writes in that case is
    // left unchecked.
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-5f) << c.what << ": distance is where the ray enters (0 inside)";
    }
  }
}

TEST(MathBounds, ContainsIntersectsEncapsulatesAndMeasures) {
  Bounds b(Vector3(1, 1, 1), Vector3(2, 4, 6));
  EXPECT_EQ(b.extents, Vector3(1, 2, 3)) << "extents are half the size";
  EXPECT_EQ(b.min(), Vector3(0, -1, -2));
  EXPECT_EQ(b.max(), Vector3(2, 3, 4));
  EXPECT_TRUE(b.Contains({2, 3, 4})) << "the surface counts as inside";
  EXPECT_FALSE(b.Contains({2.01f, 0, 0}));
  // The other box spans x from 2 to 4 and shares only the face x = 2. Moved to 3.5, it starts at
  // 2.5 and leaves a gap.
  EXPECT_TRUE(b.Intersects(Bounds({3, 1, 1}, {2, 2, 2}))) << "touching boxes intersect";
  EXPECT_FALSE(b.Intersects(Bounds({3.5f, 1, 1}, {2, 2, 2})));
  EXPECT_EQ(b.SqrDistance({1, 1, 1}), 0.0f) << "inside is at distance 0";
  // The nearest surface point is (2, 3, 1), so the offsets are 3 and 4 and the squared distance is
  // 25.
  EXPECT_NEAR(b.SqrDistance({5, 7, 1}), 9.0f + 16.0f, 1e-5f) << "SqrDistance is to the nearest surface point";
  EXPECT_EQ(b.ClosestPoint({5, 7, 1}), Vector3(2, 3, 1));

  // From here on b is modified step by step, and each later expectation depends on the edits
  // before it.
  b.Encapsulate(Vector3(-4, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-4, -1, -2)) << "Encapsulate grows towards the point";
  EXPECT_EQ(b.max(), Vector3(2, 3, 4)) << "Encapsulate keeps the other faces";
  b.Encapsulate(Bounds({0, 10, 0}, {2, 2, 2}));
  EXPECT_EQ(b.max(), Vector3(2, 11, 4));
  // The box now runs from (-4, -1, -2) to (2, 11, 4), a size of (6, 12, 6). Expand adds 2 to the
  // whole size, which is 1 on each side, not 2.
  b.Expand(2.0f);
  EXPECT_EQ(b.size(), Vector3(8, 14, 8)) << "Expand grows the size by the amount";

  Bounds fromEmpty;
  fromEmpty.SetMinMax({1, 2, 3}, {3, 4, 5});
  EXPECT_EQ(fromEmpty.center, Vector3(2, 3, 4));
}

TEST(MathRect, EdgesContainmentAndOverlap) {
  const Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.center(), Vector2(25, 40));
  EXPECT_EQ(r.min(), Vector2(10, 20));
  EXPECT_EQ(r.max(), Vector2(40, 60));
  struct Case {
    Vector2 p;
    bool inside;
  };
  // Leaving out the max edges means that two rectangles sharing an edge never both claim a point
  // on it.
  const std::vector<Case> points = {
      {{10, 20}, true}, {{39.9f, 59.9f}, true}, {{40, 30}, false}, {{25, 60}, false}, {{9.9f, 30}, false}};
  for (const auto& c : points) {
    EXPECT_EQ(r.Contains(c.p), c.inside) << "Contains includes the min edges and excludes the max edges";
  }
  EXPECT_TRUE(r.Overlaps(Rect(35, 55, 10, 10)));
  EXPECT_FALSE(r.Overlaps(Rect(40, 20, 10, 10))) << "rectangles that only touch do not overlap";
  // This starts at the far corner and runs back by 30 and 40, covering the same area as r.
  const Rect flipped(40, 60, -30, -40);
  EXPECT_EQ(flipped.min(), r.min()) << "a negative size swaps min and max";
  EXPECT_TRUE(flipped.Contains({25, 40}));
  EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);
  EXPECT_EQ(r.PointToNormalized({25, 40}), Vector2(0.5f, 0.5f));
  EXPECT_EQ(r.NormalizedToPoint({1, 0}), Vector2(40, 20));
  Rect edges = r;
  // SetXMin has to widen the rectangle from 30 to 40 to hold the right edge at 40. SetYMax then
  // makes the height 100 - 20 = 80.
  edges.SetXMin(0);
  edges.SetYMax(100);
  EXPECT_EQ(edges, Rect(0, 20, 40, 80)) << "moving one edge keeps the opposite edge";
}

}  // namespace
}  // namespace platform::engine
