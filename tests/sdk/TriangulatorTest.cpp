// The ear-clipping triangulator of the sample plane view: convex, concave and degenerate polygons in either
// winding; every triangle it answers faces the engine's front (clockwise with x right, y up) and together
// they cover the polygon exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Vector2.h"
#include "sdk/samples/Triangulator.h"

namespace sdk_test {
namespace {

using OrvaneARSDK::Triangulator;
using platform::engine::Vector2;

// Twice the signed area of a polygon or triangle (positive counter-clockwise).
double SignedArea2(const std::vector<Vector2>& p) {
  double a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
  return a;
}

std::vector<Vector2> Reversed(std::vector<Vector2> p) {
  return {p.rbegin(), p.rend()};
}

// An n-gon inscribed in an ellipse, counter-clockwise, as the engine reports plane boundaries.
std::vector<Vector2> Ellipse(int n, float rx, float rz) {
  std::vector<Vector2> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    p.emplace_back(float(rx * std::cos(a)), float(rz * std::sin(a)));
  }
  return p;
}

struct Case {
  std::string name;
  std::vector<Vector2> polygon;
  int triangles;        // expected count
  double coveredArea2;  // twice the area the triangles must cover
};

std::vector<Case> Cases() {
  const std::vector<Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // An L: reflex corner at (1, 1).
  const std::vector<Vector2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  // An arrow head whose notch vertex (1, 1) lies inside the hull: clipping the wrong corner would cover it.
  const std::vector<Vector2> arrow{{0, 0}, {1, 1}, {2, 0}, {1, 3}};
  // A comb with three teeth (8 reflex corners would be easy to get wrong).
  const std::vector<Vector2> comb{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
                                  {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  return {
      {"triangle counter-clockwise", {{0, 0}, {1, 0}, {0, 1}}, 1, 1},
      {"triangle clockwise", {{0, 0}, {0, 1}, {1, 0}}, 1, 1},
      {"square counter-clockwise", square, 2, 2},
      {"square clockwise", Reversed(square), 2, 2},
      {"octagon of a plane", Ellipse(8, 0.5f, 0.5f), 6, std::abs(SignedArea2(Ellipse(8, 0.5f, 0.5f)))},
      {"L counter-clockwise", ell, 4, 6},
      {"L clockwise", Reversed(ell), 4, 6},
      {"arrow head", arrow, 2, 4},
      {"comb", comb, 10, 2 * 11},
      {"square with a vertex on an edge", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 3, 2},
  };
}

void ExpectFrontFacingCover(const std::vector<Vector2>& polygon, const std::vector<int>& indices,
                            double coveredArea2, const std::string& name) {
  ASSERT_EQ(indices.size() % 3, 0u) << name << ": three indices a triangle";
  double sum = 0;
  for (size_t t = 0; t < indices.size(); t += 3) {
    for (size_t k = 0; k < 3; ++k) {
      ASSERT_GE(indices[t + k], 0) << name;
      ASSERT_LT(indices[t + k], int(polygon.size())) << name << ": indices point into the polygon";
    }
    const double a2 = SignedArea2({polygon[indices[t]], polygon[indices[t + 1]], polygon[indices[t + 2]]});
    EXPECT_LE(a2, 1e-6) << name << ": triangle " << t / 3 << " must be clockwise (the engine's front face)";
    sum += -a2;
  }
  EXPECT_NEAR(sum, coveredArea2, 1e-4) << name << ": the triangles cover the polygon, no more, no less";
}

TEST(Triangulator, SimplePolygonsInEitherWindingBecomeFrontFacingTriangles) {
  for (const Case& c : Cases()) {
    const std::vector<int> indices = Triangulator(c.polygon).Triangulate();
    EXPECT_EQ(int(indices.size()), 3 * c.triangles) << c.name << ": n - 2 triangles";
    ExpectFrontFacingCover(c.polygon, indices, c.coveredArea2, c.name);
  }
}

TEST(Triangulator, ALargeBoundaryIsTriangulatedCompletely) {
  const auto polygon = Ellipse(512, 3.0f, 2.0f);
  const std::vector<int> indices = Triangulator(polygon).Triangulate();
  EXPECT_EQ(indices.size(), 3u * 510u) << "512 vertices give 510 triangles";
  ExpectFrontFacingCover(polygon, indices, std::abs(SignedArea2(polygon)), "512-gon");
  EXPECT_EQ(std::set<int>(indices.begin(), indices.end()).size(), 512u) << "every vertex is used";
}

TEST(Triangulator, DegenerateInputGivesNoBackFacingTriangles) {
  const struct {
    const char* name;
    std::vector<Vector2> polygon;
    size_t minIndices, maxIndices;
  } cases[] = {
      {"empty", {}, 0, 0},
      {"one point", {{1, 1}}, 0, 0},
      {"two points", {{0, 0}, {1, 0}}, 0, 0},
      {"collinear points", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0, 0},
      {"one point repeated", {{1, 1}, {1, 1}, {1, 1}}, 0, 0},
      // A bow tie crosses itself: it is cut only part of the way; what is found must still face the front.
      {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 3, 3},
  };
  for (const auto& c : cases) {
    const std::vector<int> indices = Triangulator(c.polygon).Triangulate();
    EXPECT_GE(indices.size(), c.minIndices) << c.name;
    EXPECT_LE(indices.size(), c.maxIndices) << c.name;
    ASSERT_EQ(indices.size() % 3, 0u) << c.name;
    for (size_t t = 0; t < indices.size(); t += 3) {
      const double a2 =
          SignedArea2({c.polygon[indices[t]], c.polygon[indices[t + 1]], c.polygon[indices[t + 2]]});
      EXPECT_LE(a2, 1e-6) << c.name << ": a partial result keeps the winding of a complete one";
    }
  }
}

}  // namespace
}  // namespace sdk_test
