// Infinite plane as a unit normal and a signed distance: the points p with Dot(normal, p) + distance == 0.
// The side the normal points to is the positive side. Used for AR ground planes and camera frustum tests.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

struct Plane {
  Plane() = default;
  // Plane through inPoint with the given normal (normalised).
  Plane(const Vector3& inNormal, const Vector3& inPoint);
  // Plane with the given normal (normalised) and distance (the value of Dot(normal, p) + d at the origin).
  Plane(const Vector3& inNormal, float d);
  // Plane through three points; the normal follows Cross(b - a, c - a).
  Plane(const Vector3& a, const Vector3& b, const Vector3& c) { Set3Points(a, b, c); }

  const Vector3& normal() const { return normal_; }
  float distance() const { return distance_; }
  void SetNormal(const Vector3& n) { normal_ = n.normalized(); }
  void SetDistance(float d) { distance_ = d; }

  void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint);
  void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c);
  // Turns the plane round (normal and distance negated).
  void Flip();
  Plane flipped() const;
  // Moves the plane by translation.
  void Translate(const Vector3& translation);

  // Signed distance of point from the plane (positive on the normal's side).
  float GetDistanceToPoint(const Vector3& point) const;
  // True when point is strictly on the positive side.
  bool GetSide(const Vector3& point) const;
  bool SameSide(const Vector3& a, const Vector3& b) const;
  Vector3 ClosestPointOnPlane(const Vector3& point) const;
  // Intersects the ray with the plane. Returns true when it meets the plane ahead of the origin, with enter
  // the distance along the ray. A ray parallel to the plane returns false with enter 0; a plane behind the
  // ray returns false with enter the (negative) distance behind.
  bool Raycast(const Ray& ray, float& enter) const;

  // "(normal:(x, y, z), distance:d)" with `decimals` digits after the point; for logs and tests.
  std::string ToString(int decimals = 2) const;

 private:
  Vector3 normal_ = Vector3::up();
  float distance_ = 0.0f;
};

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Plane& v);

}  // namespace platform::engine
