// Triangulator: splits a simple 2D polygon (plane-local, metres) into triangles by ear clipping, for the
// sample plane visualiser's mesh. Either winding is accepted; the triangles come back clockwise seen with
// x right and y up, the engine's front face. Any thread (no shared state).
#pragma once

#include <vector>

#include "platform/engine/Vector2.h"

namespace OrvaneARSDK {

class Triangulator {
 public:
  explicit Triangulator(std::vector<platform::engine::Vector2> points) : m_points(std::move(points)) {}

  // Indices into the polygon, three per triangle. Fewer than 3 points: none. When no ear is left before the
  // polygon is used up (a self-intersecting or collinear rest), the triangles found so far, in the same
  // winding as a complete result.
  std::vector<int> Triangulate() const;

 private:
  // Twice the signed area (positive counter-clockwise).
  float Area() const;
  // Whether the corner u, v, w of the remaining polygon V (first n entries) is an ear.
  bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const;
  static bool InsideTriangle(const platform::engine::Vector2& A, const platform::engine::Vector2& B,
                             const platform::engine::Vector2& C, const platform::engine::Vector2& P);

  std::vector<platform::engine::Vector2> m_points;
};

}  // namespace OrvaneARSDK
