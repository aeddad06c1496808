// Linear RGBA colour with float channels, nominally 0..1 (values outside are kept, not clamped), as used by
// materials, UI images, lights and texture pixels.
#pragma once

#include <cmath>
#include <iosfwd>
#include <string>

#include "platform/engine/Mathf.h"
#include "platform/engine/Vector4.h"

namespace platform::engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
  static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // Channel by index 0..3 (out-of-range indexes give a).
  constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  constexpr Vector4 toVector4() const { return {r, g, b, a}; }

  // Perceived brightness (Rec. 601 weights).
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  // Channels converted between sRGB-encoded (gamma) and linear light; alpha unchanged.
  Color linear() const;
  Color gamma() const;

  static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color Lerp(const Color& x, const Color& y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }
  // Hue, saturation and value each in 0..1 from an RGB colour (alpha ignored).
  static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
  // Opaque colour from hue, saturation and value in 0..1 (hue wraps).
  static Color HSVToRGB(float h, float s, float v);

  // "RGBA(r, g, b, a)" with `decimals` digits after the point; for logs and tests.
  std::string ToString(int decimals = 3) const;
};

constexpr Color operator+(const Color& x, const Color& y) {
  return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
  return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Channel-wise product (tinting).
constexpr Color operator*(const Color& x, const Color& y) {
  return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(const Color& x, float k) {
  return {x.r * k, x.g * k, x.b * k, x.a * k};
}
constexpr Color operator*(float k, const Color& x) {
  return {x.r * k, x.g * k, x.b * k, x.a * k};
}
constexpr Color operator/(const Color& x, float k) {
  return {x.r / k, x.g / k, x.b / k, x.a / k};
}
// Equal when the channels, as a 4D vector, are closer than 1e-5.
constexpr bool operator==(const Color& x, const Color& y) {
  return x.toVector4() == y.toVector4();
}
constexpr bool operator!=(const Color& x, const Color& y) {
  return !(x == y);
}

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Color& v);

}  // namespace platform::engine
