// Single-precision scalar helpers shared by the engine's math types: constants, clamping, interpolation,
// angle wrapping and damping. Angles are in degrees unless a name says radians.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace platform::engine {

class Mathf {
 public:
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
  // Smallest positive float (denormal), as used by Approximately's lower bound.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  // Degrees to radians and back: multiply by these.
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;

  // value limited to [min, max], in the common type of the arguments (so Clamp(x, 0, 1) with a float x is a
  // float clamp and Clamp(i, 0, 3) with an int i stays an int).
  template <class T, class L, class H>
  requires std::is_arithmetic_v<T> && std::is_arithmetic_v<L> && std::is_arithmetic_v<H>
  static constexpr std::common_type_t<T, L, H> Clamp(T value, L min, H max) {
    using C = std::common_type_t<T, L, H>;
    const C v = static_cast<C>(value), lo = static_cast<C>(min), hi = static_cast<C>(max);
    return v < lo ? lo : (v > hi ? hi : v);
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  // Linear interpolation with t clamped to [0, 1].
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
  static constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }

  // True when a and b are equal up to float rounding (relative 1e-6, with a tiny absolute floor).
  static bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  }

  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static float Abs(float f) { return std::fabs(f); }
  static float Sqrt(float f) { return std::sqrt(f); }
  static float Sin(float radians) { return std::sin(radians); }
  static float Cos(float radians) { return std::cos(radians); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }
  static float Floor(float f) { return std::floor(f); }
  static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
  static int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }
  static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }

  // Wraps t into [0, length): Repeat(370, 360) == 10, Repeat(-10, 360) == 350.
  static float Repeat(float t, float length) {
    float r = Clamp(t - std::floor(t / length) * length, 0.0f, length);
    return r >= length ? 0.0f : r;
  }
  // Bounces t between 0 and length.
  static float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }

  // Moves current towards target by at most maxDelta (a negative maxDelta moves away).
  static float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }
  // Shortest signed difference target - current in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
  }
  // MoveTowards for angles in degrees, going the short way round.
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
  }
  // Lerp for angles in degrees, going the short way round; t clamped to [0, 1].
  static float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
  }
  // Hermite smoothing between edges, t clamped.
  static constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
  }

  // Critically damped spring towards target. velocity (units/second) is carried between calls by the caller;
  // smoothTime is roughly the time to reach the target (seconds, floored at 1e-4); deltaTime in seconds.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                          float maxSpeed = Infinity);
};

}  // namespace platform::engine
