/*
 * Holds the longer Vector3 operations: projection, angles, limited steps, interpolation and text.
 * Several build on one another: Slerp and RotateTowards both end in SlerpUnclamped, and SmoothDamp
 * limits its distance with ClampMagnitude before it goes axis by axis. Directions and lengths are
 * handled apart where a vector turns, and inputs too short to have a direction get a fallback
 * before anything is divided by their length.
 */
#include "platform/engine/Vector3.h"

#include <ostream>

#include "platform/engine/MathText.h"

#include <algorithm>

namespace platform::engine {

namespace {
// Below this squared length a vector has no usable direction.
constexpr float kEpsilonNormalSqrt = 1e-15f;
}  // namespace

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  const float sq = onNormal.sqrMagnitude();
  if (sq < kEpsilonNormalSqrt) return zero();
  // Dividing by the squared length makes the length of onNormal irrelevant: (3, 4, 0) on (2, 0, 0)
  // gives 6 / 4 = 1.5 times it, which is (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  const float sq = planeNormal.sqrMagnitude();
  // Without a usable normal there is no plane to project on, so v is returned unchanged.
  if (sq < kEpsilonNormalSqrt) return v;
  return v - planeNormal * (Dot(v, planeNormal) / sq);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  // In double, and from atan2(|a x b|, a . b): acos of a float dot product loses small angles entirely.
  const double ax = from.x, ay = from.y, az = from.z, bx = to.x, by = to.y, bz = to.z;
  const double denom = std::sqrt((ax * ax + ay * ay + az * az) * (bx * bx + by * by + bz * bz));
  if (denom < kEpsilonNormalSqrt) return 0.0f;
  const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
  const double sine = std::sqrt(cx * cx + cy * cy + cz * cz);
  const double cosine = ax * bx + ay * by + az * bz;
  return static_cast<float>(std::atan2(sine, cosine) * (180.0 / 3.14159265358979323846));
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const float unsignedAngle = Angle(from, to);
  // The axis decides the sign: from x to y is +90 about z and -90 about -z.
  return unsignedAngle * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  const float sq = v.sqrMagnitude();
  // Comparing squares saves a root, and a zero vector returns here, before the division by its
  // length.
  if (sq <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sq));
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  const Vector3 d = target - current;
  const float sq = d.sqrMagnitude();
  // A negative step skips the arrival test and moves away from the target: from 0 towards 5 with
  // -1 gives -1. Equal points return first, which avoids dividing by zero.
  if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + d * (maxDistanceDelta / std::sqrt(sq));
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  const float la = a.magnitude();
  const float lb = b.magnitude();
  // The length is interpolated apart from the direction: halfway from (2, 0, 0) to (0, 4, 0) the
  // length is 3 at 45 degrees, about (2.12, 2.12, 0).
  const float length = la + (lb - la) * t;
  if (la < 1e-5f || lb < 1e-5f) return LerpUnclamped(a, b, t);
  const Vector3 ua = a / la;
  const Vector3 ub = b / lb;
  // Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN.
  const float c = Mathf::Clamp(Dot(ua, ub), -1.0f, 1.0f);
  const float omega = std::acos(c);
  if (omega < 1e-5f) return LerpUnclamped(ua, ub, t).normalized() * length;
  Vector3 axis = Cross(ua, ub);
  if (axis.sqrMagnitude() < 1e-12f) {
    // Opposite directions: any perpendicular axis gives a valid half-turn path.
    axis = Cross(ua, std::fabs(ua.x) < 0.9f ? right() : up());
  }
  axis.Normalize();
  // Rodrigues rotation of ua about axis by omega * t (ua is perpendicular to axis).
  const float angle = omega * t;
  const Vector3 rotated = ua * std::cos(angle) + Cross(axis, ua) * std::sin(angle);
  return rotated * length;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  const float lc = current.magnitude();
  const float lt = target.magnitude();
  // A vector this short has no direction to turn, so the step is a straight one under the
  // magnitude limit alone.
  if (lc < 1e-5f || lt < 1e-5f) return MoveTowards(current, target, maxMagnitudeDelta);
  const float angle = Angle(current, target) * Mathf::Deg2Rad;
  const float length = Mathf::MoveTowards(lc, lt, maxMagnitudeDelta);
  if (angle < 1e-6f) return current / lc * length;
  // The share of the whole angle allowed in this step: 30 of 90 degrees gives t = 1/3. The cap at
  // 1 stops the turn at the target.
  const float t = std::min(1.0f, maxRadiansDelta / angle);
  // Slerps unit vectors so that only the direction comes from it; the length was already stepped
  // under its own limit.
  return SlerpUnclamped(current / lc, target / lt, t).normalized() * length;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  // The normal has to be settled first, as the tangent is then made perpendicular to it: (0, 0, 2)
  // and (1, 0, 1) become (0, 0, 1) and (1, 0, 0).
  normal.Normalize();
  if (normal.sqrMagnitude() == 0.0f) normal = forward();
  tangent = ProjectOnPlane(tangent, normal).normalized();
  if (tangent.sqrMagnitude() == 0.0f) {
    // The tangent was zero or parallel to the normal, so any perpendicular will do. Up replaces
    // right when the normal lies close to the x axis, where the cross product with right would
    // vanish.
    tangent = Cross(normal, std::fabs(normal.x) < 0.9f ? right() : up()).normalized();
  }
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float deltaTime, float maxSpeed) {
  // Limit the speed of the vector as a whole, not per component.
  const float maxChange = maxSpeed * Mathf::Max(0.0001f, smoothTime);
  // Pulls the target closer instead of limiting the result: with maxSpeed 2 and smoothTime 0.5 it
  // lies at most 1 unit away, in the same direction.
  const Vector3 clampedTarget = current - ClampMagnitude(current - target, maxChange);
  Vector3 result;
  for (int i = 0; i < 3; ++i) {
    result[i] = Mathf::SmoothDamp(current[i], clampedTarget[i], velocity[i], smoothTime, deltaTime);
  }
  return result;
}

std::string Vector3::ToString(int decimals) const {
  return math_text::Parenthesized({x, y, z}, decimals);
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
