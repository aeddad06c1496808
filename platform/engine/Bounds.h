// Axis-aligned box given by its centre and extents (half the size): object bounds for culling, picking and
// placement, in whatever space the owner documents (usually world space, metres).
#pragma once

#include <iosfwd>
#include <string>

#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

struct Bounds {
  Vector3 center;
  // Half the size along each axis (not negative for a valid box).
  Vector3 extents;

  constexpr Bounds() = default;
  // From the centre and the full size.
  constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void SetSize(const Vector3& size) { extents = size * 0.5f; }
  void SetMin(const Vector3& mn) { SetMinMax(mn, max()); }
  void SetMax(const Vector3& mx) { SetMinMax(min(), mx); }
  void SetMinMax(const Vector3& mn, const Vector3& mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }

  // Grows the box to include point / another box.
  void Encapsulate(const Vector3& point) {
    SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
  }
  void Encapsulate(const Bounds& other) {
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
  }
  // Grows the size by amount along every axis (extents by half of it).
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  void Expand(const Vector3& amount) { extents += amount * 0.5f; }

  // True when point lies inside or on the surface.
  bool Contains(const Vector3& point) const;
  // True when the boxes overlap or touch.
  bool Intersects(const Bounds& other) const;
  // True when the ray meets the box ahead of (or at) its origin.
  bool IntersectRay(const Ray& ray) const;
  // As above; distance is how far along the ray it enters the box, 0 when the origin is inside.
  bool IntersectRay(const Ray& ray, float& distance) const;
  // Squared distance from point to the box (0 inside).
  float SqrDistance(const Vector3& point) const;
  // The point of the box closest to point (point itself when inside).
  Vector3 ClosestPoint(const Vector3& point) const;

  // Equal centres and extents (each by the Vector3 tolerance).
  friend bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
  friend bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

  // "Center: (x, y, z), Extents: (x, y, z)" with `decimals` digits after the point; for logs and tests.
  std::string ToString(int decimals = 2) const;
};

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Bounds& v);

}  // namespace platform::engine
