/*
 * Turns doubles into text by a one-letter format with an optional digit count, and hashes them by
 * their bits. An empty format, "G" and "G0" all end in the one-argument Format; an unknown letter
 * or malformed count throws std::invalid_argument.
 */
#include "foundation/DoubleText.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/io/NumberText.h"

namespace DoubleText {

std::string Format(double value) {
  return platform::io::NumberText::Format(value);
}

namespace {

// A lone letter gives the fallback; otherwise all the text after it must parse as 0 to 99, so "F3"
// gives 3 while "F3x" and "F100" throw.
int DigitsOf(std::string_view format, int fallback) {
  if (format.size() <= 1) return fallback;
  int digits = 0;
  auto [ptr, ec] = std::from_chars(format.data() + 1, format.data() + format.size(), digits);
  if (ec != std::errc() || ptr != format.data() + format.size() || digits < 0 || digits > 99) {
    throw std::invalid_argument("unknown number format \"" + std::string(format) + "\"");
  }
  return digits;
}

}  // namespace

std::string Format(double value, std::string_view format) {
  if (format.empty()) return Format(value);
  switch (format[0]) {
    case 'G':
    case 'g': {
      int digits = DigitsOf(format, 0);
      return digits == 0 ? Format(value)
                         : platform::io::NumberText::FormatGeneral(value, digits > 17 ? 17 : digits);
    }
    case 'F':
    case 'f':
      return fmt::format("{:.{}f}", value, DigitsOf(format, 2));
    case 'E':
    case 'e': {
      // Mantissa, "E" or "e", sign and at least three exponent digits, as the usual scientific format.
      std::string text = fmt::format("{:.{}e}", value, DigitsOf(format, 6));
      auto pos = text.find('e');
      // Infinity and NaN have no exponent to pad, so their text is returned unchanged.
      if (pos == std::string::npos) return text;
      std::string mantissa = text.substr(0, pos);
      char sign = text[pos + 1];
      std::string exponent = text.substr(pos + 2);
      // 1500 with "E2" arrives as 1.50e+03 and leaves as 1.50E+003.
      while (exponent.size() < 3)
        exponent.insert(exponent.begin(), '0');
      return mantissa + (format[0] == 'E' ? "E" : "e") + sign + exponent;
    }
    case 'R':
    case 'r':
      if (format.size() == 1) return fmt::format("{}", value);
      break;
    default:
      break;
  }
  throw std::invalid_argument("unknown number format \"" + std::string(format) + "\"");
}

std::int32_t Hash(double value) {
  if (value == 0.0) value = 0.0;  // -0 and 0 are equal, so they hash alike
  std::int64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Both halves count: 1.0 has the bits 0x3FF0000000000000, whose low half is zero, and hashes to
  // 0x3FF00000.
  return static_cast<std::int32_t>(bits) ^ static_cast<std::int32_t>(bits >> 32);
}

}  // namespace DoubleText
