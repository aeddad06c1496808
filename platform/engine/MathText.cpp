/*
 * Formats floats with fixed decimals through snprintf and joins several into one parenthesised
 * list.
 */
#include "platform/engine/MathText.h"

#include <algorithm>
#include <cstdio>

namespace platform::engine::math_text {

std::string Number(float v, int decimals) {
  decimals = std::clamp(decimals, 0, 9);
  // The engine never calls setlocale, so printf's decimal point is '.'.
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
  if (n <= 0) return {};
  // snprintf returns the length it wanted, not what fitted, hence the cap. The largest float takes
  // 50 characters at most: sign, 39 digits, point and 9 decimals.
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string Parenthesized(std::initializer_list<float> values, int decimals) {
  std::string out = "(";
  bool first = true;
  for (float v : values) {
    if (!first) out += ", ";
    first = false;
    out += Number(v, decimals);
  }
  out += ")";
  return out;
}

}  // namespace platform::engine::math_text
