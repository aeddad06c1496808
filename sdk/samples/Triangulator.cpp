#include "sdk/samples/Triangulator.h"

#include <algorithm>
#include <limits>

namespace OrvaneARSDK {

using platform::engine::Vector2;

float Triangulator::Area() const {
  const int n = static_cast<int>(m_points.size());
  float a = 0.0f;
  for (int p = n - 1, q = 0; q < n; p = q++) {
    const Vector2& pval = m_points[p];
    const Vector2& qval = m_points[q];
    a += pval.x * qval.y - qval.x * pval.y;
  }
  return a * 0.5f;
}

bool Triangulator::InsideTriangle(const Vector2& A, const Vector2& B, const Vector2& C, const Vector2& P) {
  // On the inner side of all three edges; points on an edge count as inside, so a corner touching a
  // remaining vertex is never clipped (that would cut the polygon apart).
  const float ax = C.x - B.x, ay = C.y - B.y;
  const float bx = A.x - C.x, by = A.y - C.y;
  const float cx = B.x - A.x, cy = B.y - A.y;
  const float apx = P.x - A.x, apy = P.y - A.y;
  const float bpx = P.x - B.x, bpy = P.y - B.y;
  const float cpx = P.x - C.x, cpy = P.y - C.y;
  const float aCROSSbp = ax * bpy - ay * bpx;
  const float cCROSSap = cx * apy - cy * apx;
  const float bCROSScp = bx * cpy - by * cpx;
  return aCROSSbp >= 0.0f && bCROSScp >= 0.0f && cCROSSap >= 0.0f;
}

bool Triangulator::Snip(int u, int v, int w, int n, const std::vector<int>& V) const {
  const Vector2& A = m_points[V[u]];
  const Vector2& B = m_points[V[v]];
  const Vector2& C = m_points[V[w]];
  // A reflex or flat corner is no ear.
  if (std::numeric_limits<float>::denorm_min() > (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x))
    return false;
  for (int p = 0; p < n; ++p) {
    if (p == u || p == v || p == w) continue;
    if (InsideTriangle(A, B, C, m_points[V[p]])) return false;
  }
  return true;
}

std::vector<int> Triangulator::Triangulate() const {
  std::vector<int> indices;
  const int n = static_cast<int>(m_points.size());
  if (n < 3) return indices;
  indices.reserve(static_cast<size_t>(3 * (n - 2)));

  // Work counter-clockwise whatever the input's winding.
  std::vector<int> V(static_cast<size_t>(n));
  if (Area() > 0) {
    for (int i = 0; i < n; ++i)
      V[i] = i;
  } else {
    for (int i = 0; i < n; ++i)
      V[i] = (n - 1) - i;
  }

  int nv = n;
  int count = 2 * nv;  // a full pass without an ear means none is left
  for (int v = nv - 1; nv > 2;) {
    if ((count--) <= 0) break;
    int u = v;
    if (nv <= u) u = 0;
    v = u + 1;
    if (nv <= v) v = 0;
    int w = v + 1;
    if (nv <= w) w = 0;
    if (Snip(u, v, w, nv, V)) {
      indices.push_back(V[u]);
      indices.push_back(V[v]);
      indices.push_back(V[w]);
      V.erase(V.begin() + v);
      --nv;
      count = 2 * nv;
    }
  }
  // The ears were cut counter-clockwise; reversed they face the engine's front (clockwise). A partial result
  // is reversed too, so its triangles face the same way as those of a complete one.
  std::reverse(indices.begin(), indices.end());
  return indices;
}

}  // namespace OrvaneARSDK
