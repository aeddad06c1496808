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
      : origin_(origin), direction_(direction.normalized()) {}

  const Vector3& origin() const { return origin_; }
  // Always unit length (or zero for a degenerate ray).
  const Vector3& direction() const { return direction_; }
  void SetOrigin(const Vector3& origin) { origin_ = origin; }
  void SetDirection(const Vector3& direction) { direction_ = direction.normalized(); }

  // Point distance metres along the ray.
  Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

  // "Origin: (x, y, z), Dir: (x, y, z)" with `decimals` digits after the point; for logs and tests.
  std::string ToString(int decimals = 2) const;

 private:
  Vector3 origin_;
  Vector3 direction_ = Vector3::forward();
};

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Ray& v);

}  // namespace platform::engine
