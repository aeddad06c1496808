// Unit quaternion for rotations in the engine's left-handed frame (x right, y up, z forward).
// Components x, y, z (vector part) and w (scalar part); identity is (0, 0, 0, 1).
// Euler angles are in degrees and applied z first, then x, then y: Euler(x, y, z) == qy * qx * qz, so the
// rotation of a vector v is qy * (qx * (qz * v)). eulerAngles() reads back each angle in [0, 360).
// a * b rotates by b first, then by a (the same order as the matching matrices).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "platform/engine/Vector3.h"

namespace platform::engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  // Identity by default.
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // Component by index 0..3 (out-of-range indexes give w).
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  void Set(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }

  // Rotation from Euler angles in degrees, applied z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(const Vector3& eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
  // Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) is this rotation.
  // At x = 90 or 270 (gimbal lock) z is reported as 0 and y carries the combined turn.
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& eulerDeg) { *this = Euler(eulerDeg); }

  // Rotation of angleDeg degrees about axis (need not be unit). A near-zero axis gives identity.
  static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
  // Angle in degrees [0, 360] and unit axis of this rotation; identity gives angle 0, axis (1, 0, 0).
  void ToAngleAxis(float& angleDeg, Vector3& axis) const;

  // Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as possible.
  // A zero `forward` gives identity and logs "Look rotation viewing vector is zero" (to the current engine's
  // log, or EngineLog::Global() when there is no engine). When `up` is zero or parallel to `forward` the
  // result is the shortest turn of +z onto `forward`.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  // The same without logging: nullopt for a zero `forward`, so callers can keep their current rotation
  // (what Transform::LookAt-style code does).
  static std::optional<Quaternion> TryLookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  // Sets this to LookRotation(forward, up), leaving it unchanged (and logging nothing) for a zero forward.
  void SetLookRotation(const Vector3& forward, const Vector3& up = Vector3::up());

  // Rotation taking the unit axes x, y, z onto the given orthonormal right-handed-in-this-frame basis
  // (the columns of a rotation matrix, with zAxis == Cross(xAxis, yAxis)). Inputs that are not orthonormal
  // give the nearest-ish rotation, normalised.
  static Quaternion FromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);

  // Shortest rotation that turns direction `from` onto direction `to` (neither need be unit).
  // Opposite directions give a half turn about an axis perpendicular to `from`; a zero vector gives identity.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

  // Inverse rotation (the conjugate divided by the squared norm); identity for a zero quaternion.
  static Quaternion Inverse(const Quaternion& q);
  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees [0, 180] of the rotation taking a to b (q and -q are the same rotation). Accurate down
  // to tiny angles; exactly 0 only for equal rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);

  // Spherical interpolation along the shorter arc, t clamped to [0, 1]; returns a at 0 and b (or -b) at 1.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Rotates from towards to by at most maxDegreesDelta.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

  // Unit-length copy; identity when the norm is near zero.
  static Quaternion Normalize(const Quaternion& q);
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }

  // Components in parentheses with `decimals` digits after the point ("C" locale), for logs and test
  // messages.
  std::string ToString(int decimals = 5) const;
};

// Composition: rotates by b first, then by a.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Rotates v by q (q is assumed unit length).
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
  // v' = v + 2 w (u x v) + 2 u x (u x v), with u the vector part.
  const Vector3 u(q.x, q.y, q.z);
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}
// Same rotation up to float rounding (dot product above 1 - 1e-6). q and -q compare unequal here even though
// they rotate alike; use Quaternion::Angle to compare rotations.
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
  return Quaternion::Dot(a, b) > 1.0f - 1e-6f;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
  return !(a == b);
}

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Quaternion& v);

}  // namespace platform::engine
