// Double-precision rotation quaternion (x, y, z vector part, w scalar part) for cloud and SLAM-to-UTM
// rotations. Plain value with public fields; exact operations mirroring the engine's single-precision
// Quaternion: Euler angles in degrees applied z, then x, then y; left-handed, y up, z forward.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Vector3d.h"
#include "platform/engine/Quaternion.h"

struct Matrix4x4d;

struct Quaterniond {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 0.0;

  static const Quaterniond identity;

  constexpr Quaterniond() = default;
  constexpr Quaterniond(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Quaterniond(const platform::engine::Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}

  void Set(double x_, double y_, double z_, double w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }
  // Components in field order; another index raises std::out_of_range "Invalid Quaterniond index!".
  double operator[](int index) const;
  double& operator[](int index);

  static constexpr double Dot(const Quaterniond& a, const Quaterniond& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Degrees between two rotations.
  static double Angle(const Quaterniond& a, const Quaterniond& b);
  // The conjugate (-x, -y, -z, w); no division by the norm.
  static constexpr Quaterniond Inverse(const Quaterniond& q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaterniond Euler(double xDeg, double yDeg, double zDeg);
  static Quaterniond Euler(const Vector3d& eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
  // Degrees in 0..360.
  Vector3d eulerAngles() const;
  void eulerAngles(const Vector3d& eulerDeg) { *this = Euler(eulerDeg); }
  // Radians in 0..2pi, from the upper 3x3 of a rotation matrix.
  static Vector3d MatrixToEuler(const Matrix4x4d& m);
  static Matrix4x4d QuaternionToMatrix(const Quaterniond& q);
  static Quaterniond MatrixToQuaternion(const Matrix4x4d& m);
  static Matrix4x4d LookRotationToMatrix(const Vector3d& view, const Vector3d& up);
  static Quaterniond LookRotation(const Vector3d& forward, const Vector3d& up = Vector3d::up);
  void SetLookRotation(const Vector3d& forward, const Vector3d& up = Vector3d::up) {
    *this = LookRotation(forward, up);
  }
  static Quaterniond AngleAxis(double angleDeg, const Vector3d& axis);
  void ToAngleAxis(double& angleDeg, Vector3d& axis) const;
  static Quaterniond Lerp(const Quaterniond& a, const Quaterniond& b, double t);
  static Quaterniond LerpUnclamped(const Quaterniond& a, const Quaterniond& b, double t);
  static Quaterniond Slerp(const Quaterniond& a, const Quaterniond& b, double t);
  static Quaterniond SlerpUnclamped(const Quaterniond& a, const Quaterniond& b, double t);
  static Quaterniond RotateTowards(const Quaterniond& from, const Quaterniond& to, double maxDegrees);
  // Not offered by this type: raise std::out_of_range "Not Available!".
  static Quaterniond FromToRotation(const Vector3d& from, const Vector3d& to);
  void SetFromToRotation(const Vector3d& from, const Vector3d& to);

  platform::engine::Quaternion ToQuaternion() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
  }
  operator platform::engine::Quaternion() const { return ToQuaternion(); }

  bool Equals(const std::any& other) const;
  std::int32_t GetHashCode() const;
  std::string ToString() const;
  std::string ToString(std::string_view format) const;
};

inline constexpr Quaterniond Quaterniond::identity{0.0, 0.0, 0.0, 1.0};

// Hamilton product: r is applied first, then q.
constexpr Quaterniond operator*(const Quaterniond& q, const Quaterniond& r) {
  return {q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y, q.w * r.y + q.y * r.w + q.z * r.x - q.x * r.z,
          q.w * r.z + q.z * r.w + q.x * r.y - q.y * r.x, q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z};
}
// v rotated by q.
Vector3d operator*(const Quaterniond& q, const Vector3d& v);
constexpr bool operator==(const Quaterniond& a, const Quaterniond& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Quaterniond& a, const Quaterniond& b) {
  return !(a == b);
}
constexpr Quaterniond operator+(const Quaterniond& a, const Quaterniond& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Quaterniond operator-(const Quaterniond& a, const Quaterniond& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Quaterniond operator-(const Quaterniond& a) {
  return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Quaterniond operator+(const Quaterniond& a) {
  return a;
}
constexpr Quaterniond operator*(const Quaterniond& a, double d) {
  return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Quaterniond operator*(double d, const Quaterniond& a) {
  return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Quaterniond operator/(const Quaterniond& a, double d) {
  return {a.x / d, a.y / d, a.z / d, a.w / d};
}
