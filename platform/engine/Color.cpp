/*
 * Converts colours between sRGB and linear light and between RGB and HSV, and prints them. Each
 * conversion works on the float channels without clamping them; the sRGB pair carries alpha
 * through, while HSVToRGB sets it to 1.
 */
#include "platform/engine/Color.h"

#include <ostream>

#include "platform/engine/MathText.h"

namespace platform::engine {

namespace {

// sRGB curve: a straight line near black, a power curve above; LinearToGamma is its inverse.
float GammaToLinear(float c) {
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float LinearToGamma(float c) {
  if (c <= 0.0031308f) return c * 12.92f;
  return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

Color Color::linear() const {
  return {GammaToLinear(r), GammaToLinear(g), GammaToLinear(b), a};
}

Color Color::gamma() const {
  return {LinearToGamma(r), LinearToGamma(g), LinearToGamma(b), a};
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  const float maxC = rgb.maxColorComponent();
  const float minC = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
  const float delta = maxC - minC;
  v = maxC;
  s = maxC > 0.0f ? delta / maxC : 0.0f;
  // Greys have no hue; returning 0 here also avoids dividing by a zero delta.
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  float hue;
  if (maxC == rgb.r) {
    hue = (rgb.g - rgb.b) / delta;
  } else if (maxC == rgb.g) {
    hue = 2.0f + (rgb.b - rgb.r) / delta;
  } else {
    hue = 4.0f + (rgb.r - rgb.g) / delta;
  }
  // Sixths of a turn become 0..1, with negatives wrapped: (1, 0, 0.5) gives hue -0.5, then -0.083,
  // then about 0.917.
  h = Mathf::Repeat(hue / 6.0f, 1.0f);
}

Color Color::HSVToRGB(float h, float s, float v) {
  if (s <= 0.0f) return {v, v, v, 1.0f};
  const float h6 = Mathf::Repeat(h, 1.0f) * 6.0f;
  // The sector picks which channels take v, p, q and t: h = 0.5, s = v = 1 gives sector 3, f = 0
  // and (0, 1, 1). The % 6 folds an h6 of exactly 6 back to sector 0.
  const int sector = static_cast<int>(std::floor(h6)) % 6;
  const float f = h6 - std::floor(h6);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0:
      return {v, t, p, 1.0f};
    case 1:
      return {q, v, p, 1.0f};
    case 2:
      return {p, v, t, 1.0f};
    case 3:
      return {p, q, v, 1.0f};
    case 4:
      return {t, p, v, 1.0f};
    default:
      return {v, p, q, 1.0f};
  }
}

std::string Color::ToString(int decimals) const {
  return "RGBA" + math_text::Parenthesized({r, g, b, a}, decimals);
}

std::ostream& operator<<(std::ostream& os, const Color& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
