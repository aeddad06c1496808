// RGBA colour with 8-bit channels (0..255): texture pixels and packed vertex colours.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"

namespace platform::engine {

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
      : r(r_), g(g_), b(b_), a(a_) {}
  // Channels clamped to 0..1 and rounded to the nearest of 0..255.
  constexpr explicit Color32(const Color& c)
      : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

  // Channels divided by 255.
  constexpr Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  // Channel-wise interpolation, t clamped to [0, 1], truncated towards zero like the float-to-byte cast.
  static constexpr Color32 Lerp(Color32 x, Color32 y, float t) {
    t = Mathf::Clamp01(t);
    return {
        static_cast<std::uint8_t>(x.r + (y.r - x.r) * t), static_cast<std::uint8_t>(x.g + (y.g - x.g) * t),
        static_cast<std::uint8_t>(x.b + (y.b - x.b) * t), static_cast<std::uint8_t>(x.a + (y.a - x.a) * t)};
  }

  friend constexpr bool operator==(Color32, Color32) = default;

  // "RGBA(r, g, b, a)" with the byte values, for logs and test messages.
  std::string ToString() const;

 private:
  static constexpr std::uint8_t ToByte(float v) {
    // Written so that NaN gives 0 rather than an undefined float-to-int conversion.
    return v > 0.0f ? (v < 1.0f ? static_cast<std::uint8_t>(v * 255.0f + 0.5f) : std::uint8_t{255})
                    : std::uint8_t{0};
  }
};

// Writes ToString() (test failure messages).
std::ostream& operator<<(std::ostream& os, const Color32& v);

}  // namespace platform::engine
