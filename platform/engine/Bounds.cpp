/*
 * Answers point, box and ray queries on an axis-aligned box by first turning centre and extents
 * into min and max corners. SqrDistance builds on ClosestPoint, and the short ray query on the
 * full one. Nothing is cached, so changed fields count at once.
 */
#include "platform/engine/Bounds.h"

#include <ostream>

#include "platform/engine/MathText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::engine {

bool Bounds::Contains(const Vector3& p) const {
  const Vector3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  const Vector3 amn = min(), amx = max(), bmn = o.min(), bmx = o.max();
  return amn.x <= bmx.x && amx.x >= bmn.x && amn.y <= bmx.y && amx.y >= bmn.y && amn.z <= bmx.z &&
         amx.z >= bmn.z;
}

bool Bounds::IntersectRay(const Ray& ray) const {
  float distance;
  return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab test: intersect the ray's parameter interval with each axis' [min, max] slab.
  const Vector3 mn = min(), mx = max();
  const Vector3& o = ray.origin();
  const Vector3& d = ray.direction();
  // Starting at 0 drops everything behind the origin: a box behind it gives a negative tFar and
  // fails, while an origin inside leaves tNear at 0.
  float tNear = 0.0f;
  float tFar = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    // Handled apart because dividing by a direction near 0 would give infinite or NaN limits.
    if (std::fabs(d[axis]) < 1e-12f) {
      // Parallel to this slab: inside it or never.
      if (o[axis] < mn[axis] || o[axis] > mx[axis]) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    const float inv = 1.0f / d[axis];
    float t0 = (mn[axis] - o[axis]) * inv;
    float t1 = (mx[axis] - o[axis]) * inv;
    // A negative direction meets the max face first: slab -1..1, origin 5, direction -1 gives t0 =
    // 6, t1 = 4, swapped to enter at 4.
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    if (tNear > tFar) {
      distance = 0.0f;
      return false;
    }
  }
  distance = tNear;
  return true;
}

// std::clamp needs min <= max, so the extents must not be negative.
Vector3 Bounds::ClosestPoint(const Vector3& p) const {
  const Vector3 mn = min(), mx = max();
  return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y), std::clamp(p.z, mn.z, mx.z)};
}

float Bounds::SqrDistance(const Vector3& p) const {
  return (ClosestPoint(p) - p).sqrMagnitude();
}

std::string Bounds::ToString(int decimals) const {
  return "Center: " + center.ToString(decimals) + ", Extents: " + extents.ToString(decimals);
}

std::ostream& operator<<(std::ostream& os, const Bounds& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
