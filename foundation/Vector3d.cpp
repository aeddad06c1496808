/*
 * Implements the 3-D double vector: lengths, projection, orthonormal bases, rotation between
 * directions, spring smoothing and text. Slerp and RotateTowards treat direction and length apart:
 * SetAxisAngle builds a matrix that turns the unit direction, and the result is scaled to a length
 * computed separately. Angle answers in degrees, whereas AngleBetween, SetAxisAngle and
 * RotateTowards work in radians. No state is kept between calls.
 */
#include "foundation/Vector3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "foundation/DoubleText.h"
#include "foundation/Matrix4x4d.h"
#include "platform/engine/Engine.h"
#include "platform/io/NumberText.h"

double Vector3d::operator[](int index) const {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    default:
      throw std::out_of_range("Invalid Vector3d index!");
  }
}

double& Vector3d::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    default:
      throw std::out_of_range("Invalid Vector3d index!");
  }
}

double Vector3d::magnitude() const {
  return std::sqrt(sqrMagnitude());
}

Vector3d Vector3d::normalized() const {
  double length = magnitude();
  return length == 0.0 ? zero : *this / length;
}

double Vector3d::Distance(const Vector3d& a, const Vector3d& b) {
  return (a - b).magnitude();
}

Vector3d Vector3d::Min(const Vector3d& a, const Vector3d& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3d Vector3d::Max(const Vector3d& a, const Vector3d& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3d Vector3d::Lerp(const Vector3d& a, const Vector3d& b, double t) {
  if (t <= 0.0) return a;
  if (t >= 1.0) return b;
  return a + (b - a) * t;
}

Vector3d Vector3d::LerpUnclamped(const Vector3d& a, const Vector3d& b, double t) {
  return a + (b - a) * t;
}

Vector3d Vector3d::MoveTowards(const Vector3d& current, const Vector3d& target, double maxDelta) {
  Vector3d delta = target - current;
  double distance = delta.magnitude();
  if (distance > maxDelta && distance != 0.0) return current + delta / distance * maxDelta;
  return target;
}

Vector3d Vector3d::ClampMagnitude(const Vector3d& v, double maxLength) {
  // Comparing squares avoids a square root, and an infinite maxLength returns v unchanged, which
  // SmoothDamp relies on when its speed is unlimited.
  if (v.sqrMagnitude() <= maxLength * maxLength) return v;
  return v.normalized() * maxLength;
}

Vector3d Vector3d::Project(const Vector3d& v, const Vector3d& n) {
  // A zero n would lead to 0 / 0 below.
  if (v == zero || n == zero) return zero;
  double length = n.magnitude();
  // Dividing by the squared length means n need not be a unit vector: (3, 4, 0) onto (2, 0, 0)
  // gives 6 / 4 * 2 = 3, so (3, 0, 0).
  return n * (Dot(v, n) / (length * length));
}

Vector3d Vector3d::ProjectOnPlane(const Vector3d& v, const Vector3d& n) {
  return v - Project(v, n);
}
// Same result as ProjectOnPlane, but the normal comes first; swapping the arguments compiles and
// gives a different vector.
Vector3d Vector3d::Exclude(const Vector3d& n, const Vector3d& v) {
  return v - Project(v, n);
}

Vector3d Vector3d::Reflect(const Vector3d& direction, const Vector3d& normal) {
  return direction - 2.0 * Dot(normal, direction) * normal;
}

float Vector3d::Angle(const Vector3d& from, const Vector3d& to) {
  double cosine = std::clamp(Dot(from.normalized(), to.normalized()), -1.0, 1.0);
  return static_cast<float>(std::acos(cosine) * 57.29577951308232);
}

// Same computation as Angle without the factor 180 / pi.
float Vector3d::AngleBetween(const Vector3d& from, const Vector3d& to) {
  double cosine = std::clamp(Dot(from.normalized(), to.normalized()), -1.0, 1.0);
  return static_cast<float>(std::acos(cosine));
}

// Moves lhs toward rhs by at most maxDelta, without passing it while maxDelta is not negative: 5
// toward 2 with maxDelta 1 gives 4.
double Vector3d::ClampedMove(double lhs, double rhs, double maxDelta) {
  double delta = rhs - lhs;
  if (delta > 0.0) return lhs + std::min(delta, maxDelta);
  return lhs - std::min(-delta, maxDelta);
}

// Builds the axis-angle rotation matrix; the axis must have unit length. Only the 3x3 part is
// filled, so the callers apply it with MultiplyVector. For axis (0, 0, 1) and a quarter turn, m01
// is -1 and m10 is 1, which takes x to y.
Matrix4x4d Vector3d::SetAxisAngle(const Vector3d& axis, double radians) {
  double s = std::sin(radians);
  double c = std::cos(radians);
  double t = 1.0 - c;
  Matrix4x4d m = Matrix4x4d::zero;
  m.m00 = c + axis.x * axis.x * t;
  m.m11 = c + axis.y * axis.y * t;
  m.m22 = c + axis.z * axis.z * t;
  double xy = axis.x * axis.y * t;
  double xz = axis.x * axis.z * t;
  double yz = axis.y * axis.z * t;
  // Mirrored elements share a product and differ in the sign of the sine term. Exchanging the
  // signs would turn the other way.
  m.m01 = xy - axis.z * s;
  m.m10 = xy + axis.z * s;
  m.m02 = xz + axis.y * s;
  m.m20 = xz - axis.y * s;
  m.m12 = yz - axis.x * s;
  m.m21 = yz + axis.x * s;
  return m;
}

// Returns a unit vector perpendicular to the unit vector n. The threshold is 1 / sqrt(2): at or
// below it x and y hold at least half of the squared length, above it z alone does, so k is never
// near zero. (0, 0, 1) gives (0, -1, 0).
Vector3d Vector3d::OrthoNormalVectorFast(const Vector3d& n) {
  if (std::abs(n.z) > 0.7071067811865476) {
    double k = std::sqrt(n.y * n.y + n.z * n.z);
    return {0.0, -n.z / k, n.y / k};
  }
  double k = std::sqrt(n.x * n.x + n.y * n.y);
  return {-n.y / k, n.x / k, 0.0};
}

// The normal keeps its direction and the tangent gives way: (0, 2, 0) and (3, 4, 0) become (0, 1,
// 0) and (1, 0, 0). A zero normal is replaced by right.
void Vector3d::OrthoNormalize(Vector3d& normal, Vector3d& tangent) {
  double length = normal.magnitude();
  normal = length > 0.0 ? normal / length : right;
  // Needs the normal already at unit length, otherwise the part removed would have the wrong size.
  tangent = tangent - Dot(normal, tangent) * normal;
  length = tangent.magnitude();
  // A tangent parallel to the normal leaves nothing here, so any perpendicular direction is taken.
  tangent = length > 0.0 ? tangent / length : OrthoNormalVectorFast(normal);
}

void Vector3d::OrthoNormalize(Vector3d& normal, Vector3d& tangent, Vector3d& binormal) {
  OrthoNormalize(normal, tangent);
  // Removes the parts along both finished axes, so the binormal keeps its own side, and the basis
  // may be left- or right-handed. Only a binormal with nothing left is replaced by the cross
  // product.
  binormal = binormal - Dot(tangent, binormal) * tangent - Dot(normal, binormal) * normal;
  double length = binormal.magnitude();
  binormal = length > 0.0 ? binormal / length : Cross(normal, tangent);
}

Vector3d Vector3d::SlerpUnclamped(const Vector3d& a, const Vector3d& b, double t) {
  double lengthA = a.magnitude();
  double lengthB = b.magnitude();
  double cosine = Dot(a, b) / (lengthA * lengthB);
  // Rounding can lift the cosine of nearly parallel vectors above 1, where acos gives NaN; a
  // straight blend serves there.
  if (cosine > 1.0) return Lerp(a, b, t);
  Vector3d from = a.normalized();
  Matrix4x4d turn = cosine < -1.0 ? SetAxisAngle(OrthoNormalVectorFast(from), t * std::numbers::pi)
                                  : SetAxisAngle(Cross(a, b).normalized(), t * std::acos(cosine));
  // The length is blended linearly beside the turn: halfway from (1, 0, 0) to (0, 3, 0) the length
  // is 2 at 45 degrees, about (1.414, 1.414, 0).
  return turn.MultiplyVector(from) * ((1.0 - t) * lengthA + t * lengthB);
}

Vector3d Vector3d::Slerp(const Vector3d& a, const Vector3d& b, double t) {
  return SlerpUnclamped(a, b, std::clamp(t, 0.0, 1.0));
}

Vector3d Vector3d::RotateTowards(const Vector3d& current, const Vector3d& target, double maxRadians,
                                 double maxMagnitude) {
  double lengthCurrent = current.magnitude();
  double lengthTarget = target.magnitude();
  // A zero vector has no direction to turn, so that case falls through to the straight move at the
  // end.
  if (lengthCurrent > 0.0 && lengthTarget > 0.0) {
    Vector3d from = current / lengthCurrent;
    Vector3d to = target / lengthTarget;
    double cosine = Dot(from, to);
    if (cosine <= 1.0) {
      Matrix4x4d turn =
          cosine < -1.0 ? SetAxisAngle(OrthoNormalVectorFast(from), maxRadians)
                        : SetAxisAngle(Cross(from, to).normalized(), std::min(maxRadians, std::acos(cosine)));
      // (2, 0, 0) toward (0, 5, 0) with limits 0.1 and 1 turns 0.1 radians and grows to length 3,
      // about (2.985, 0.3, 0).
      return turn.MultiplyVector(from) * ClampedMove(lengthCurrent, lengthTarget, maxMagnitude);
    }
  }
  return MoveTowards(current, target, maxMagnitude);
}

Vector3d Vector3d::SmoothDamp(const Vector3d& current, const Vector3d& target, Vector3d& velocity,
                              double smoothTime, double maxSpeed, double deltaTime) {
  if (deltaTime < 0.0) deltaTime = platform::engine::Engine::Current().clock().deltaTime();
  smoothTime = std::max(0.0001, smoothTime);
  double omega = 2.0 / smoothTime;
  double k = omega * deltaTime;
  // Approximates exp(-k) closely for small k: smoothTime 0.5 and deltaTime 0.1 give k = 0.4 and e
  // of about 0.6703.
  double e = 1.0 / (1.0 + k + 0.48 * k * k + 0.235 * k * k * k);
  // Limiting the offset limits the speed, since the spring pulls in proportion to it.
  Vector3d change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  // Must be computed before velocity is overwritten, because it uses the speed from the previous
  // step.
  Vector3d temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  Vector3d out = (current - change) + (change + temp) * e;
  if (Dot(target - current, out - target) > 0.0) {
    out = target;
    velocity = zero;
  }
  return out;
}

std::string Vector3d::ToStr() const {
  return DoubleText::Format(x) + "," + DoubleText::Format(y) + "," + DoubleText::Format(z);
}

// Splits at commas and reads three numbers. "1,2" throws for the missing part, while anything
// after a third comma is ignored.
Vector3d Vector3d::fromStr(std::string_view text) {
  Vector3d v;
  for (int i = 0; i < 3; ++i) {
    auto comma = text.find(',');
    // Without a comma the position is npos, so substr takes all the remaining text.
    std::string_view part = text.substr(0, comma);
    auto value = platform::io::NumberText::ParseDouble(part);
    if (!value)
      throw std::invalid_argument("Vector3d.fromStr: \"" + std::string(part) + "\" is not a number");
    v[i] = *value;
    if (comma == std::string_view::npos) {
      if (i < 2) throw std::invalid_argument("Vector3d.fromStr: fewer than three parts");
      break;
    }
    text.remove_prefix(comma + 1);
  }
  return v;
}

bool Vector3d::Equals(const std::any& other) const {
  return *this == std::any_cast<Vector3d>(other);
}

// The different shifts for y and z make the hash depend on component order.
std::int32_t Vector3d::GetHashCode() const {
  return DoubleText::Hash(x) ^
         static_cast<std::int32_t>(static_cast<std::uint32_t>(DoubleText::Hash(y)) << 2) ^
         (DoubleText::Hash(z) >> 2);
}

std::string Vector3d::ToString() const {
  return "(" + DoubleText::Format(x) + ", " + DoubleText::Format(y) + ", " + DoubleText::Format(z) + ")";
}

std::string Vector3d::ToString(std::string_view format) const {
  return "(" + DoubleText::Format(x, format) + ", " + DoubleText::Format(y, format) + ", " +
         DoubleText::Format(z, format) + ")";
}
