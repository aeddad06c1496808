// Four-component single-precision vector: homogeneous points, matrix rows and columns, shader parameters.
#pragma once

#include <cmath>
#include <iosfwd>
#include <string>

#include "platform/engine/Mathf.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

// A plain value of four floats. w counts like the other components in lengths, dot products and
// comparisons, so code that wants 3D measures has to take xyz() first.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Leaves w at 0, the direction form; a point needs the four-argument constructor with w = 1.
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
  // Extends a 3D vector; pass w = 1 for a point, 0 for a direction.
  constexpr explicit Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // Component by index 0..3 (out-of-range indexes give w).
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  // Drops w.
  constexpr Vector3 xyz() const { return {x, y, z}; }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector in the same direction; zero when the magnitude is at most 1e-5.
  Vector4 normalized() const {
    // The length includes w, so normalizing rescales w as well: (3, 0, 0, 4) has magnitude 5 and
    // becomes (0.6, 0, 0, 0.8). A NaN magnitude fails the comparison below and gives zero.
    const float m = magnitude();
    return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : zero();
  }
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(const Vector4& a, const Vector4& b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).magnitude();
  }
  // t outside [0, 1] extrapolates along the same line: from 2 to 6 with t = 1.5 gives 8.
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  // Picks per component, so the result can differ from both inputs: x and y of (1, 5) and (3, 2)
  // give (1, 2).
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }
  // Steps along the line to target without passing it. From the origin to (3, 0, 0, 4) with a step
  // of 1, sq is 25 and k is 1/5, giving (0.6, 0, 0, 0.8). A negative step moves away from target.
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    const Vector4 d(target.x - current.x, target.y - current.y, target.z - current.z, target.w - current.w);
    const float sq = d.sqrMagnitude();
    // Comparing squares saves a root, but squaring drops the sign: without the >= 0 test, a step
    // of -2 at distance 1 would jump to target. The sq == 0 case also keeps the division below
    // from dividing by zero.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    const float k = maxDistanceDelta / std::sqrt(sq);
    return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k, current.w + d.w * k};
  }
  // Projection of a onto b; zero for a near-zero b.
  static constexpr Vector4 Project(const Vector4& a, const Vector4& b) {
    // Dividing by the squared length of b means b need not be unit: a = (2, 3, 0, 0) on b = (4, 0,
    // 0, 0) gives k = 8 / 16 = 0.5 and the result (2, 0, 0, 0).
    const float sq = Dot(b, b);
    // The limit applies to the squared length, so it corresponds to a length of about 3.2e-8.
    if (sq < 1e-15f) return zero();
    const float k = Dot(a, b) / sq;
    return {b.x * k, b.y * k, b.z * k, b.w * k};
  }

  constexpr Vector4& operator+=(const Vector4& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  constexpr Vector4& operator-=(const Vector4& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  constexpr Vector4& operator*=(float k) {
    x *= k;
    y *= k;
    z *= k;
    w *= k;
    return *this;
  }
  constexpr Vector4& operator/=(float k) {
    x /= k;
    y /= k;
    z /= k;
    w /= k;
    return *this;
  }

  // Components in parentheses with `decimals` digits after the point ("C" locale), for logs and test
  // messages.
  std::string ToString(int decimals = 2) const;
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(const Vector4& a) {
  return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator*(const Vector4& a, float k) {
  return {a.x * k, a.y * k, a.z * k, a.w * k};
}
constexpr Vector4 operator*(float k, const Vector4& a) {
  return {a.x * k, a.y * k, a.z * k, a.w * k};
}
constexpr Vector4 operator/(const Vector4& a, float k) {
  return {a.x / k, a.y / k, a.z / k, a.w / k};
}
// Equal when closer than 1e-5 (squared distance below 1e-10).
constexpr bool operator==(const Vector4& a, const Vector4& b) {
  // This is not transitive: x values 0, 0.8e-5 and 1.6e-5 match their neighbours, but the first
  // and last differ. A vector holding NaN or an infinity is unequal even to itself, because the
  // difference is NaN.
  return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) {
  return !(a == b);
}

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Vector4& v);

}  // namespace platform::engine
