// Two-component single-precision vector: screen and UI positions, sizes, texture coordinates.
#pragma once

#include <cmath>
#include <iosfwd>
#include <string>

#include "platform/engine/Mathf.h"

namespace platform::engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }

  // Component by index 0..1 (out-of-range indexes give y).
  constexpr float& operator[](int i) { return i == 0 ? x : y; }
  constexpr float operator[](int i) const { return i == 0 ? x : y; }

  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector in the same direction; zero when the magnitude is at most 1e-5.
  Vector2 normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? Vector2(x / m, y / m) : zero();
  }
  void Normalize() { *this = normalized(); }
  void Set(float x_, float y_) {
    x = x_;
    y = y_;
  }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).magnitude(); }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  // Unsigned angle in degrees in [0, 180]; 0 when either vector is near zero (|from| * |to| below 1e-15).
  static float Angle(Vector2 from, Vector2 to) {
    const double ax = from.x, ay = from.y, bx = to.x, by = to.y;
    if (std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by)) < 1e-15) return 0.0f;
    // atan2 of cross and dot stays accurate for tiny angles.
    return static_cast<float>(std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) *
                              (180.0 / 3.14159265358979323846));
  }
  // Angle in degrees, positive counter-clockwise from `from` to `to`.
  static float SignedAngle(Vector2 from, Vector2 to) {
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
  }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    const float sq = v.sqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    const float k = maxLength / std::sqrt(sq);
    return {v.x * k, v.y * k};
  }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 d(target.x - current.x, target.y - current.y);
    const float sq = d.sqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    const float k = maxDistanceDelta / std::sqrt(sq);
    return {current.x + d.x * k, current.y + d.y * k};
  }
  // Mirror of direction about the line with the given unit normal.
  static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal) {
    const float f = -2.0f * Dot(normal, direction);
    return {f * normal.x + direction.x, f * normal.y + direction.y};
  }
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  // Component-wise Mathf::SmoothDamp with the speed limit applied to the whole vector; velocity (units per
  // second) is carried between calls by the caller.
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                            float deltaTime, float maxSpeed = Mathf::Infinity) {
    const Vector2 offset = ClampMagnitude({current.x - target.x, current.y - target.y},
                                          maxSpeed * Mathf::Max(0.0001f, smoothTime));
    return {Mathf::SmoothDamp(current.x, current.x - offset.x, velocity.x, smoothTime, deltaTime),
            Mathf::SmoothDamp(current.y, current.y - offset.y, velocity.y, smoothTime, deltaTime)};
  }

  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float k) {
    x *= k;
    y *= k;
    return *this;
  }
  constexpr Vector2& operator/=(float k) {
    x /= k;
    y /= k;
    return *this;
  }

  // Components in parentheses with `decimals` digits after the point ("C" locale), for logs and test
  // messages.
  std::string ToString(int decimals = 2) const;
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 a) {
  return {-a.x, -a.y};
}
// Component-wise product.
constexpr Vector2 operator*(Vector2 a, Vector2 b) {
  return {a.x * b.x, a.y * b.y};
}
constexpr Vector2 operator/(Vector2 a, Vector2 b) {
  return {a.x / b.x, a.y / b.y};
}
constexpr Vector2 operator*(Vector2 a, float k) {
  return {a.x * k, a.y * k};
}
constexpr Vector2 operator*(float k, Vector2 a) {
  return {a.x * k, a.y * k};
}
constexpr Vector2 operator/(Vector2 a, float k) {
  return {a.x / k, a.y / k};
}
// Equal when closer than 1e-5 (squared distance below 1e-10).
constexpr bool operator==(Vector2 a, Vector2 b) {
  return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector2 a, Vector2 b) {
  return !(a == b);
}

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Vector2& v);

}  // namespace platform::engine
