// Half-line from an origin along a unit direction: camera picking, physics and plane ray casts (world
// space, metres).
#pragma once

#include <iosfwd>
#include <string>

#include "platform/engine/Vector3.h"

namespace platform::engine {

struct Ray {
  Ray() = default;
  // direction is normalised (a near-zero direction becomes zero).
  Ray(const Vector3& origin, const Vector3& direction)
      : origin_(origin), direction_(UnitLength(direction) ? direction : direction.normalized()) {}

  const Vector3& origin() const { return origin_; }
  // Always unit length (or zero for a degenerate ray).
  const Vector3& direction() const { return direction_; }
  void SetOrigin(const Vector3& origin) { origin_ = origin; }
  void SetDirection(const Vector3& direction) {
    direction_ = UnitLength(direction) ? direction : direction.normalized();
  }

  // Point distance metres along the ray.
  Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

  // "Origin: (x, y, z), Dir: (x, y, z)" with `decimals` digits after the point; for logs and tests.
  std::string ToString(int decimals = 2) const;

 private:
  // Exactly of length 1 already (the usual direction, such as down): normalising would give it back, and
  // costs a square root and a division a ray.
  static bool UnitLength(const Vector3& v) { return v.sqrMagnitude() == 1.0f; }

  Vector3 origin_;
  Vector3 direction_ = Vector3::forward();
};

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Ray& v);

}  // namespace platform::engine
