/*
 * Answers distance, side, projection and ray queries from a unit normal and an offset. Building
 * from points normalises the normal before deriving the offset from it, because the queries read
 * Dot(normal, p) + distance as a true length.
 */
#include "platform/engine/Plane.h"

#include <ostream>

#include "platform/engine/MathText.h"

#include <cmath>

namespace platform::engine {

Plane::Plane(const Vector3& inNormal, const Vector3& inPoint) {
  SetNormalAndPosition(inNormal, inPoint);
}

Plane::Plane(const Vector3& inNormal, float d) : normal_(inNormal.normalized()), distance_(d) {}

void Plane::SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) {
  normal_ = inNormal.normalized();
  distance_ = -Vector3::Dot(normal_, inPoint);
}

void Plane::Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) {
  normal_ = Vector3::Cross(b - a, c - a).normalized();
  distance_ = -Vector3::Dot(normal_, a);
}

void Plane::Flip() {
  normal_ = -normal_;
  distance_ = -distance_;
}

Plane Plane::flipped() const {
  Plane p = *this;
  p.Flip();
  return p;
}

void Plane::Translate(const Vector3& translation) {
  // The offset is minus the plane's height along its normal: y = 2 facing up stores -2, and moving
  // it up by 3 gives -5, meaning y = 5.
  distance_ -= Vector3::Dot(normal_, translation);
}

float Plane::GetDistanceToPoint(const Vector3& point) const {
  return Vector3::Dot(normal_, point) + distance_;
}

bool Plane::GetSide(const Vector3& point) const {
  return GetDistanceToPoint(point) > 0.0f;
}

bool Plane::SameSide(const Vector3& a, const Vector3& b) const {
  const float da = GetDistanceToPoint(a);
  const float db = GetDistanceToPoint(b);
  // A point exactly on the plane counts with the negative side, as in GetSide.
  return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

Vector3 Plane::ClosestPointOnPlane(const Vector3& point) const {
  return point - normal_ * GetDistanceToPoint(point);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vector3::Dot(ray.direction(), normal_);
  const float toPlane = -Vector3::Dot(ray.origin(), normal_) - distance_;
  if (std::fabs(along) < 1e-6f) {
    enter = 0.0f;
    return false;
  }
  // From (0, 5, 0) straight down onto y = 2 facing up, along is -1 and toPlane -3, so enter is 3.
  // An origin on the plane gives 0 and returns false.
  enter = toPlane / along;
  return enter > 0.0f;
}

std::string Plane::ToString(int decimals) const {
  return "(normal:" + normal_.ToString(decimals) + ", distance:" + math_text::Number(distance_, decimals) +
         ")";
}

std::ostream& operator<<(std::ostream& os, const Plane& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
