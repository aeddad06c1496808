/*
 * Computes lengths, interpolation, bounded steps, angles, spring smoothing, hashes and text for
 * the 2-D double vector. Unit vectors come from normalized(), which handles zero length once for
 * its callers. Nothing is kept between calls, so the velocity of SmoothDamp belongs to the caller,
 * who passes the same variable again at each step.
 */
#include "foundation/Vector2d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/DoubleText.h"
#include "platform/engine/Engine.h"

double Vector2d::operator[](int index) const {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    default:
      throw std::out_of_range("Invalid Vector2d index!");
  }
}

double& Vector2d::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    default:
      throw std::out_of_range("Invalid Vector2d index!");
  }
}

double Vector2d::magnitude() const {
  return std::sqrt(sqrMagnitude());
}

// Components so small that their squares underflow, such as (1e-200, 0), also have length 0 and
// give zero.
Vector2d Vector2d::normalized() const {
  double length = magnitude();
  return length == 0.0 ? zero : *this / length;
}

double Vector2d::Distance(const Vector2d& a, const Vector2d& b) {
  return (a - b).magnitude();
}
Vector2d Vector2d::Min(const Vector2d& a, const Vector2d& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y)};
}
Vector2d Vector2d::Max(const Vector2d& a, const Vector2d& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The ends are returned as they are, so t = 1 gives exactly b without the rounding of a + (b - a).
Vector2d Vector2d::Lerp(const Vector2d& a, const Vector2d& b, double t) {
  if (t <= 0.0) return a;
  if (t >= 1.0) return b;
  return a + (b - a) * t;
}

Vector2d Vector2d::LerpUnclamped(const Vector2d& a, const Vector2d& b, double t) {
  return a + (b - a) * t;
}

Vector2d Vector2d::MoveTowards(const Vector2d& current, const Vector2d& target, double maxDelta) {
  Vector2d delta = target - current;
  double distance = delta.magnitude();
  // From (0, 0) to (3, 4) with maxDelta 2 the distance is 5 and the result (1.2, 1.6). A negative
  // maxDelta steps away from the target; the zero test then prevents 0 / 0.
  if (distance > maxDelta && distance != 0.0) return current + delta / distance * maxDelta;
  return target;
}

Vector2d Vector2d::ClampMagnitude(const Vector2d& v, double maxLength) {
  if (v.sqrMagnitude() <= maxLength * maxLength) return v;
  return v.normalized() * maxLength;
}

// The normal must have unit length: (1, -1) against (0, 1) has dot -1 and gives (1, 1).
Vector2d Vector2d::Reflect(const Vector2d& direction, const Vector2d& normal) {
  return direction - 2.0 * Dot(normal, direction) * normal;
}

float Vector2d::Angle(const Vector2d& from, const Vector2d& to) {
  // Rounding can push the dot product just past 1, where acos gives NaN. A zero vector yields
  // cosine 0, hence 90 degrees.
  double cosine = std::clamp(Dot(from.normalized(), to.normalized()), -1.0, 1.0);
  return static_cast<float>(std::acos(cosine) * 57.29577951308232);
}

Vector2d Vector2d::SmoothDamp(const Vector2d& current, const Vector2d& target, Vector2d& velocity,
                              double smoothTime, double maxSpeed, double deltaTime) {
  if (deltaTime < 0.0) deltaTime = platform::engine::Engine::Current().clock().deltaTime();
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001, smoothTime);
  double omega = 2.0 / smoothTime;
  double k = omega * deltaTime;
  // The single-precision constants of the engine's spring, widened.
  double e = 1.0 / (1.0 + k + 0.47999998927116394 * k * k + 0.23499999940395355 * k * k * k);
  Vector2d change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  Vector2d temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  Vector2d out = (current - change) + (change + temp) * e;
  // A positive dot means the step went past the target, so it stops there with no velocity left.
  if (Dot(target - current, out - target) > 0.0) {
    out = target;
    velocity = zero;
  }
  return out;
}

bool Vector2d::Equals(const std::any& other) const {
  return *this == std::any_cast<Vector2d>(other);
}

std::int32_t Vector2d::GetHashCode() const {
  // Shifting y makes the component order count; the unsigned cast lets the high bits drop off.
  return DoubleText::Hash(x) ^
         static_cast<std::int32_t>(static_cast<std::uint32_t>(DoubleText::Hash(y)) << 2);
}

std::string Vector2d::ToString() const {
  return "(" + DoubleText::Format(x) + ", " + DoubleText::Format(y) + ")";
}

std::string Vector2d::ToString(std::string_view format) const {
  return "(" + DoubleText::Format(x, format) + ", " + DoubleText::Format(y, format) + ")";
}
