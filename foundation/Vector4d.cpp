/*
 * Computes the Vector4d operations that need a square root, a range check or text. Lengths run
 * from sqrMagnitude through magnitude to normalized and Distance, and zero cases are tested
 * exactly, without a tolerance. Hashing and text go through DoubleText component by component, in
 * the order x, y, z, w.
 */
#include "foundation/Vector4d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/DoubleText.h"

double Vector4d::operator[](int index) const {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      throw std::out_of_range("Invalid Vector4d index!");
  }
}

double& Vector4d::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      throw std::out_of_range("Invalid Vector4d index!");
  }
}

double Vector4d::magnitude() const {
  return std::sqrt(sqrMagnitude());
}

// The zero test guards the division. Components so small that their squares underflow, such as
// 1e-200, also give length 0 and so return zero.
Vector4d Vector4d::normalized() const {
  double length = magnitude();
  return length == 0.0 ? zero : *this / length;
}

double Vector4d::Distance(const Vector4d& a, const Vector4d& b) {
  return (a - b).magnitude();
}

Vector4d Vector4d::Min(const Vector4d& a, const Vector4d& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

Vector4d Vector4d::Max(const Vector4d& a, const Vector4d& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// The ends return a or b themselves, so no rounding creeps in there. With a.x = 2, b.x = 6 and t =
// 0.25 the result is 3.
Vector4d Vector4d::Lerp(const Vector4d& a, const Vector4d& b, float t) {
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  return a + (b - a) * static_cast<double>(t);
}

Vector4d Vector4d::LerpUnclamped(const Vector4d& a, const Vector4d& b, double t) {
  return a + (b - a) * t;
}

Vector4d Vector4d::MoveTowards(const Vector4d& current, const Vector4d& target, double maxDelta) {
  Vector4d delta = target - current;
  double distance = delta.magnitude();
  // A step of 2 over a distance of 5 adds 2/5 of delta. The second test matters for a negative
  // maxDelta, where a distance of 0 would otherwise be divided by.
  if (distance > maxDelta && distance != 0.0) return current + delta / distance * maxDelta;
  return target;
}

Vector4d Vector4d::Project(const Vector4d& v, const Vector4d& n) {
  if (v == zero || n == zero) return zero;
  double length = n.magnitude();
  // Dividing by the squared length lets n have any length: v = (3, 4, 0, 0) on n = (2, 0, 0, 0)
  // gives 6 / 4 = 1.5 and so (3, 0, 0, 0).
  return n * (Dot(v, n) / (length * length));
}

bool Vector4d::Equals(const std::any& other) const {
  // An empty std::any or one holding another type, even Vector3d, raises std::bad_any_cast instead
  // of returning false.
  return *this == std::any_cast<Vector4d>(other);
}

std::int32_t Vector4d::GetHashCode() const {
  // The differing shifts make the component order count. The left shift is done unsigned so that
  // bits leaving the top are simply dropped.
  return DoubleText::Hash(x) ^
         static_cast<std::int32_t>(static_cast<std::uint32_t>(DoubleText::Hash(y)) << 2) ^
         (DoubleText::Hash(z) >> 2) ^ (DoubleText::Hash(w) >> 1);
}

std::string Vector4d::ToString() const {
  return "(" + DoubleText::Format(x) + ", " + DoubleText::Format(y) + ", " + DoubleText::Format(z) + ", " +
         DoubleText::Format(w) + ")";
}

std::string Vector4d::ToString(std::string_view format) const {
  return "(" + DoubleText::Format(x, format) + ", " + DoubleText::Format(y, format) + ", " +
         DoubleText::Format(z, format) + ", " + DoubleText::Format(w, format) + ")";
}
