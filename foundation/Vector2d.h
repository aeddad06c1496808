// Double-precision 2-D vector for UTM-scale coordinates (site offsets, map positions). Plain value with
// public fields; every operation is exact (no tolerances), mirroring the engine's single-precision Vector2.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

// Holds an x, y pair of doubles with small operations inline and the longer ones declared for the
// source file. Engine vectors convert implicitly in both directions: z and w are dropped on the
// way in and filled with 0 on the way out. The operators return new values, while Set, Scale and
// Normalize without a result change the object itself.
struct Vector3d;
struct Vector4d;

struct Vector2d {
  double x = 0.0;
  double y = 0.0;

  // Only declared here because the type is still incomplete inside its own body; the constexpr
  // definitions follow the struct.
  static const Vector2d zero;
  static const Vector2d one;
  static const Vector2d up;
  static const Vector2d down;
  static const Vector2d left;
  static const Vector2d right;

  constexpr Vector2d() = default;
  constexpr Vector2d(double x_, double y_) : x(x_), y(y_) {}
  // Widening float to double is exact, so a Vector2 survives the trip to this type and back
  // unchanged.
  constexpr Vector2d(const platform::engine::Vector2& v) : x(v.x), y(v.y) {}
  constexpr Vector2d(const platform::engine::Vector3& v) : x(v.x), y(v.y) {}
  constexpr Vector2d(const platform::engine::Vector4& v) : x(v.x), y(v.y) {}

  void Set(double x_, double y_) {
    x = x_;
    y = y_;
  }
  // Components in field order; another index raises std::out_of_range "Invalid Vector2d index!".
  double operator[](int index) const;
  // Returns a reference, so v[1] = 5 writes y.
  double& operator[](int index);

  double magnitude() const;
  // Saves the square root, which is enough for comparing lengths: (3, 4) gives 25, to be compared
  // with a squared limit.
  double sqrMagnitude() const { return x * x + y * y; }
  double SqrMagnitude() const { return sqrMagnitude(); }
  static double Magnitude(const Vector2d& a) { return a.magnitude(); }
  static double SqrMagnitude(const Vector2d& a) { return a.sqrMagnitude(); }
  // Divided by the length; the exact zero vector stays zero.
  Vector2d normalized() const;
  static Vector2d Normalize(const Vector2d& a) { return a.normalized(); }
  void Normalize() { *this = normalized(); }

  // Positive when the vectors point to the same side, 0 when perpendicular; SmoothDamp uses the
  // sign to detect overshoot.
  static constexpr double Dot(const Vector2d& a, const Vector2d& b) { return a.x * b.x + a.y * b.y; }
  static double Distance(const Vector2d& a, const Vector2d& b);
  // Multiplies component by component: (2, 3) and (4, 5) give (8, 15).
  static constexpr Vector2d Scale(const Vector2d& a, const Vector2d& b) { return {a.x * b.x, a.y * b.y}; }
  void Scale(const Vector2d& b) {
    x *= b.x;
    y *= b.y;
  }
  static Vector2d Min(const Vector2d& a, const Vector2d& b);
  static Vector2d Max(const Vector2d& a, const Vector2d& b);
  static Vector2d Lerp(const Vector2d& a, const Vector2d& b, double t);
  // Extrapolates outside 0..1, where Lerp stops at the ends: from (0, 0) to (10, 0) with t = 1.5
  // gives (15, 0).
  static Vector2d LerpUnclamped(const Vector2d& a, const Vector2d& b, double t);
  static Vector2d MoveTowards(const Vector2d& current, const Vector2d& target, double maxDelta);
  static Vector2d ClampMagnitude(const Vector2d& v, double maxLength);
  static Vector2d Reflect(const Vector2d& direction, const Vector2d& normal);
  // Degrees, single precision.
  static float Angle(const Vector2d& from, const Vector2d& to);
  // The engine's critically damped spring; deltaTime < 0 means the engine's frame time.
  static Vector2d SmoothDamp(const Vector2d& current, const Vector2d& target, Vector2d& velocity,
                             double smoothTime, double maxSpeed = 1.0 / 0.0, double deltaTime = -1.0);

  // Narrowing loses digits at UTM scale: near 4,000,000 neighbouring floats are 0.25 apart.
  // Subtract a nearby origin in double before converting.
  platform::engine::Vector2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
  platform::engine::Vector3 ToVector3() const { return {static_cast<float>(x), static_cast<float>(y), 0.0f}; }
  platform::engine::Vector4 ToVector4() const {
    return {static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f};
  }
  // Being implicit, these narrow without a cast wherever an engine vector is expected.
  operator platform::engine::Vector2() const { return ToVector2(); }
  operator platform::engine::Vector3() const { return ToVector3(); }
  operator platform::engine::Vector4() const { return ToVector4(); }

  // Compares like ==; an object of another type raises std::bad_any_cast.
  bool Equals(const std::any& other) const;
  std::int32_t GetHashCode() const;
  // "(x, y)" in the default number form, or each component in the given number format.
  std::string ToString() const;
  std::string ToString(std::string_view format) const;
};

// Inline lets every source file that includes the header share one definition of each constant.
inline constexpr Vector2d Vector2d::zero{0.0, 0.0};
inline constexpr Vector2d Vector2d::one{1.0, 1.0};
inline constexpr Vector2d Vector2d::up{0.0, 1.0};
inline constexpr Vector2d Vector2d::down{0.0, -1.0};
inline constexpr Vector2d Vector2d::left{-1.0, 0.0};
inline constexpr Vector2d Vector2d::right{1.0, 0.0};

constexpr Vector2d operator+(const Vector2d& a, const Vector2d& b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vector2d operator-(const Vector2d& a, const Vector2d& b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vector2d operator-(const Vector2d& a) {
  return {-a.x, -a.y};
}
constexpr Vector2d operator+(const Vector2d& a) {
  return a;
}
constexpr Vector2d operator*(const Vector2d& a, double d) {
  return {a.x * d, a.y * d};
}
constexpr Vector2d operator*(double d, const Vector2d& a) {
  return {a.x * d, a.y * d};
}
// There is no zero check: dividing by 0 gives infinities or NaN, which is why normalized() tests
// the length first.
constexpr Vector2d operator/(const Vector2d& a, double d) {
  return {a.x / d, a.y / d};
}
// Exact comparison: 0.0 equals -0.0, a NaN component makes a vector unequal even to itself, and a
// sum 0.1 + 0.2 does not match 0.3.
constexpr bool operator==(const Vector2d& a, const Vector2d& b) {
  return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(const Vector2d& a, const Vector2d& b) {
  return !(a == b);
}
