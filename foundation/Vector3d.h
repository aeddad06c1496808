// Double-precision 3-D vector for UTM-scale positions (eastings in the hundreds of thousands, northings in
// the millions of metres). Plain value with public fields; operations are exact (no tolerances) and mirror
// the engine's single-precision Vector3: y up, z forward, x right; angles in degrees unless a name says
// radians.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Vector2d.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

struct Matrix4x4d;

struct Vector3d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  static const Vector3d zero;
  static const Vector3d one;
  static const Vector3d up;
  static const Vector3d down;
  static const Vector3d left;
  static const Vector3d right;
  static const Vector3d forward;
  static const Vector3d fwd;
  static const Vector3d back;

  constexpr Vector3d() = default;
  constexpr Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3d(double x_, double y_) : x(x_), y(y_), z(0.0) {}
  constexpr Vector3d(const platform::engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
  constexpr Vector3d(const platform::engine::Vector2& v) : x(v.x), y(v.y), z(0.0) {}
  constexpr Vector3d(const platform::engine::Vector4& v) : x(v.x), y(v.y), z(v.z) {}
  constexpr Vector3d(const Vector2d& v) : x(v.x), y(v.y), z(0.0) {}
  constexpr operator Vector2d() const { return {x, y}; }

  void Set(double x_, double y_, double z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  // Components in field order; another index raises std::out_of_range "Invalid Vector3d index!".
  double operator[](int index) const;
  double& operator[](int index);

  double magnitude() const;
  double sqrMagnitude() const { return x * x + y * y + z * z; }
  double SqrMagnitude() const { return sqrMagnitude(); }
  static double Magnitude(const Vector3d& a) { return a.magnitude(); }
  static double SqrMagnitude(const Vector3d& a) { return a.sqrMagnitude(); }
  // Divided by the length; only the exact zero vector stays zero.
  Vector3d normalized() const;
  static Vector3d Normalize(const Vector3d& a) { return a.normalized(); }
  void Normalize() { *this = normalized(); }

  static constexpr double Dot(const Vector3d& a, const Vector3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  static constexpr Vector3d Cross(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static double Distance(const Vector3d& a, const Vector3d& b);
  static constexpr Vector3d Scale(const Vector3d& a, const Vector3d& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  void Scale(const Vector3d& b) {
    x *= b.x;
    y *= b.y;
    z *= b.z;
  }
  static Vector3d Min(const Vector3d& a, const Vector3d& b);
  static Vector3d Max(const Vector3d& a, const Vector3d& b);
  static Vector3d Lerp(const Vector3d& a, const Vector3d& b, double t);
  static Vector3d LerpUnclamped(const Vector3d& a, const Vector3d& b, double t);
  static Vector3d MoveTowards(const Vector3d& current, const Vector3d& target, double maxDelta);
  static Vector3d ClampMagnitude(const Vector3d& v, double maxLength);
  // Zero when v or n is exactly zero.
  static Vector3d Project(const Vector3d& v, const Vector3d& n);
  static Vector3d ProjectOnPlane(const Vector3d& v, const Vector3d& n);
  static Vector3d Exclude(const Vector3d& n, const Vector3d& v);
  static Vector3d Reflect(const Vector3d& direction, const Vector3d& normal);
  // Degrees (Angle) or radians (AngleBetween), single precision.
  static float Angle(const Vector3d& from, const Vector3d& to);
  static float AngleBetween(const Vector3d& from, const Vector3d& to);
  static double ClampedMove(double lhs, double rhs, double maxDelta);
  // Rotation matrix about a unit axis; its fourth row and column are all zero (m33 included).
  static Matrix4x4d SetAxisAngle(const Vector3d& axis, double radians);
  static Vector3d OrthoNormalVectorFast(const Vector3d& n);
  static void OrthoNormalize(Vector3d& normal, Vector3d& tangent);
  static void OrthoNormalize(Vector3d& normal, Vector3d& tangent, Vector3d& binormal);
  static Vector3d SlerpUnclamped(const Vector3d& a, const Vector3d& b, double t);
  static Vector3d Slerp(const Vector3d& a, const Vector3d& b, double t);
  static Vector3d RotateTowards(const Vector3d& current, const Vector3d& target, double maxRadians,
                                double maxMagnitude);
  // The engine's critically damped spring; deltaTime < 0 means the engine's frame time.
  static Vector3d SmoothDamp(const Vector3d& current, const Vector3d& target, Vector3d& velocity,
                             double smoothTime, double maxSpeed = 1.0 / 0.0, double deltaTime = -1.0);

  // "x,y,z" in the default number form, and back (a missing or malformed part raises std::invalid_argument).
  std::string ToStr() const;
  static Vector3d fromStr(std::string_view text);

  platform::engine::Vector2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
  platform::engine::Vector3 ToVector3() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
  platform::engine::Vector4 ToVector4() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f};
  }
  operator platform::engine::Vector2() const { return ToVector2(); }
  operator platform::engine::Vector3() const { return ToVector3(); }
  operator platform::engine::Vector4() const { return ToVector4(); }

  // Compares like ==; an object of another type raises std::bad_any_cast.
  bool Equals(const std::any& other) const;
  std::int32_t GetHashCode() const;
  // "(x, y, z)" in the default number form, or each component in the given number format.
  std::string ToString() const;
  std::string ToString(std::string_view format) const;
};

inline constexpr Vector3d Vector3d::zero{0.0, 0.0, 0.0};
inline constexpr Vector3d Vector3d::one{1.0, 1.0, 1.0};
inline constexpr Vector3d Vector3d::up{0.0, 1.0, 0.0};
inline constexpr Vector3d Vector3d::down{0.0, -1.0, 0.0};
inline constexpr Vector3d Vector3d::left{-1.0, 0.0, 0.0};
inline constexpr Vector3d Vector3d::right{1.0, 0.0, 0.0};
inline constexpr Vector3d Vector3d::forward{0.0, 0.0, 1.0};
inline constexpr Vector3d Vector3d::fwd{0.0, 0.0, 1.0};
inline constexpr Vector3d Vector3d::back{0.0, 0.0, -1.0};

constexpr Vector3d operator+(const Vector3d& a, const Vector3d& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3d operator-(const Vector3d& a, const Vector3d& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3d operator-(const Vector3d& a) {
  return {-a.x, -a.y, -a.z};
}
constexpr Vector3d operator+(const Vector3d& a) {
  return a;
}
constexpr Vector3d operator*(const Vector3d& a, double d) {
  return {a.x * d, a.y * d, a.z * d};
}
constexpr Vector3d operator*(double d, const Vector3d& a) {
  return {a.x * d, a.y * d, a.z * d};
}
constexpr Vector3d operator/(const Vector3d& a, double d) {
  return {a.x / d, a.y / d, a.z / d};
}
constexpr bool operator==(const Vector3d& a, const Vector3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const Vector3d& a, const Vector3d& b) {
  return !(a == b);
}
