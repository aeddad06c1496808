// Double-precision 4-D vector (matrix columns and rows of Matrix4x4d, homogeneous points). Plain value with
// public fields; exact operations mirroring the engine's single-precision Vector4.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Vector2d.h"
#include "foundation/Vector3d.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

// Holds four doubles and converts to and from the smaller and single-precision vectors implicitly,
// so mixed expressions compile without casts. Widening fills the absent components with zero, w
// included; narrowing just drops the extra ones. The simple arithmetic is constexpr and inline
// here, while the length-based operations build on sqrMagnitude and magnitude.
struct Vector4d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 0.0;

  static const Vector4d zero;
  static const Vector4d one;

  constexpr Vector4d() = default;
  constexpr Vector4d(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4d(double x_, double y_, double z_) : x(x_), y(y_), z(z_), w(0.0) {}
  constexpr Vector4d(double x_, double y_) : x(x_), y(y_), z(0.0), w(0.0) {}
  constexpr Vector4d(const platform::engine::Vector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
  constexpr Vector4d(const platform::engine::Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0) {}
  constexpr Vector4d(const platform::engine::Vector2& v) : x(v.x), y(v.y), z(0.0), w(0.0) {}
  // w becomes 0, not 1: a position meant as a homogeneous point has to set w = 1 itself, or a
  // matrix's translation column will not affect it.
  constexpr Vector4d(const Vector3d& v) : x(v.x), y(v.y), z(v.z), w(0.0) {}
  constexpr Vector4d(const Vector2d& v) : x(v.x), y(v.y), z(0.0), w(0.0) {}
  // Drops w without dividing by it, so (2, 4, 6, 2) becomes (2, 4, 6) and not (1, 2, 3). A
  // perspective divide is up to the caller.
  constexpr operator Vector3d() const { return {x, y, z}; }
  constexpr operator Vector2d() const { return {x, y}; }

  void Set(double x_, double y_, double z_, double w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }
  // Components in field order; another index raises std::out_of_range "Invalid Vector4d index!".
  double operator[](int index) const;
  // Returns a reference into this vector, so v[3] = 1.0 writes w; it is valid only as long as the
  // vector lives.
  double& operator[](int index);

  double magnitude() const;
  // Cheaper than magnitude for comparing lengths, as it takes no root. Components around 1e155
  // overflow to infinity when squared.
  double sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  double SqrMagnitude() const { return sqrMagnitude(); }
  static double Magnitude(const Vector4d& a) { return a.magnitude(); }
  static double SqrMagnitude(const Vector4d& a) { return a.sqrMagnitude(); }
  Vector4d normalized() const;
  static Vector4d Normalize(const Vector4d& a) { return a.normalized(); }
  // Changes this vector in place, whereas the static overload with an argument leaves its operand
  // alone and returns the result.
  void Normalize() { *this = normalized(); }

  static constexpr double Dot(const Vector4d& a, const Vector4d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static double Distance(const Vector4d& a, const Vector4d& b);
  static constexpr Vector4d Scale(const Vector4d& a, const Vector4d& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  // The product is complete before it is assigned, so v.Scale(v) squares each component correctly.
  void Scale(const Vector4d& b) { *this = Scale(*this, b); }
  static Vector4d Min(const Vector4d& a, const Vector4d& b);
  static Vector4d Max(const Vector4d& a, const Vector4d& b);
  // t is single precision, as in the engine's type.
  static Vector4d Lerp(const Vector4d& a, const Vector4d& b, float t);
  static Vector4d LerpUnclamped(const Vector4d& a, const Vector4d& b, double t);
  static Vector4d MoveTowards(const Vector4d& current, const Vector4d& target, double maxDelta);
  static Vector4d Project(const Vector4d& v, const Vector4d& n);

  // The float conversions round to 24 significant bits. At UTM scale that is visible: 3400000.1
  // becomes 3400000.0, since neighbouring floats there are 0.25 apart. Subtract a nearby origin in
  // double before converting.
  platform::engine::Vector2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
  platform::engine::Vector3 ToVector3() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
  platform::engine::Vector4 ToVector4() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
  }
  // Implicit, so passing a Vector4d to an engine call loses precision without any cast showing at
  // the call site.
  operator platform::engine::Vector2() const { return ToVector2(); }
  operator platform::engine::Vector3() const { return ToVector3(); }
  operator platform::engine::Vector4() const { return ToVector4(); }

  bool Equals(const std::any& other) const;
  std::int32_t GetHashCode() const;
  std::string ToString() const;
  std::string ToString(std::string_view format) const;
};

// Defined outside the struct because a constexpr member of the struct's own type needs that type
// to be complete; inline lets many sources include the header.
inline constexpr Vector4d Vector4d::zero{0.0, 0.0, 0.0, 0.0};
inline constexpr Vector4d Vector4d::one{1.0, 1.0, 1.0, 1.0};

constexpr Vector4d operator+(const Vector4d& a, const Vector4d& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4d operator-(const Vector4d& a, const Vector4d& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4d operator-(const Vector4d& a) {
  return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4d operator+(const Vector4d& a) {
  return a;
}
constexpr Vector4d operator*(const Vector4d& a, double d) {
  return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Vector4d operator*(double d, const Vector4d& a) {
  return {a.x * d, a.y * d, a.z * d, a.w * d};
}
// There is no check for d == 0: the result then holds infinities, or NaN where the component is 0
// as well.
constexpr Vector4d operator/(const Vector4d& a, double d) {
  return {a.x / d, a.y / d, a.z / d, a.w / d};
}
// Exact comparison: 0.1 + 0.2 does not equal 0.3 here, 0.0 equals -0.0, and a vector with a NaN
// component is unequal even to itself.
constexpr bool operator==(const Vector4d& a, const Vector4d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Vector4d& a, const Vector4d& b) {
  return !(a == b);
}
