/*
 * Turns numbers into text and back without consulting the locale. The float and double formatters
 * and FormatGeneral meet in General, which differs between them only in type and digit count,
 * while integers go through std::to_string. The readers trim blanks, handle a leading plus
 * themselves and then require std::from_chars to consume the whole remainder, so "12x" gives none
 * rather than 12.
 */
#include "platform/io/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace platform::io {
namespace {

std::string Special(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

// std::to_chars in general form follows printf's %g: rounding to the digits asked, the fixed/scientific
// choice
// (-5 < exponent < digits) and removal of trailing zeros. What is left is the spelling: upper-case "E" and
// an unsigned zero.
template <class T>
std::string General(T value, int digits) {
  // Infinities and not-a-number leave here, because to_chars would spell them "inf" and "nan".
  if (!std::isfinite(value)) return Special(static_cast<double>(value));
  // Negative zero also compares equal to zero, so "-0" is never produced.
  if (value == 0) return "0";
  // Ample for the 17 digits FormatGeneral allows: the longest texts, such as
  // "-1.2345678901234567e-308", take 24 characters.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  if (ec != std::errc()) return Special(std::numeric_limits<double>::quiet_NaN());
  std::string text(buffer, end);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

// Only narrows the view, so nothing is copied and the result lives as long as the caller's text.
// from_chars skips no leading blanks, hence the need for it.
std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

template <class T>
std::optional<T> ParseFloating(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  // from_chars accepts no leading plus, so the sign is taken off here and put back at the end:
  // "-2.5" is read as 2.5 and then negated.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
    // A second sign ("+-1", "--1") is not a number.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Tested before the error code, since an out-of-range number is still consumed whole: "1e400"
  // goes on to become infinity, while "1e400x" is rejected here.
  if (ptr != text.data() + text.size()) return std::nullopt;
  // Out of range: from_chars leaves the value untouched; answer the infinity the text stands for (or zero for
  // an underflow), as every decimal reader does.
  if (ec == std::errc::result_out_of_range) {
    bool tiny = false;
    for (char c : text) {
      if (c == '-') tiny = true;  // only the exponent can hold a '-' here
    }
    value = tiny ? T(0) : std::numeric_limits<T>::infinity();
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::string NumberText::Format(float value) {
  return General(value, kFloatDigits);
}
std::string NumberText::Format(double value) {
  return General(value, kDoubleDigits);
}

std::string NumberText::FormatGeneral(double value, int significantDigits) {
  // Clamped because to_chars, like printf, would take a negative precision as a request for the
  // default six digits.
  if (significantDigits < 1) significantDigits = 1;
  if (significantDigits > 17) significantDigits = 17;
  return General(value, significantDigits);
}

std::string NumberText::Format(int value) {
  return std::to_string(value);
}
std::string NumberText::Format(long value) {
  return std::to_string(value);
}
std::string NumberText::Format(long long value) {
  return std::to_string(value);
}
std::string NumberText::Format(unsigned value) {
  return std::to_string(value);
}
std::string NumberText::Format(unsigned long value) {
  return std::to_string(value);
}
std::string NumberText::Format(unsigned long long value) {
  return std::to_string(value);
}

std::optional<double> NumberText::ParseDouble(std::string_view text) {
  return ParseFloating<double>(text);
}
std::optional<float> NumberText::ParseFloat(std::string_view text) {
  return ParseFloating<float>(text);
}

std::optional<std::int64_t> NumberText::ParseInt64(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-5" would be read as -5, since from_chars accepts a minus itself.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow gives none here, unlike the floating readers, which answer infinity. "12.5" fails as
  // well, because reading stops at the point.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads at 64 bits and then checks the range, so 2147483648 gives none instead of wrapping where
// int has 32 bits.
std::optional<int> NumberText::ParseInt(std::string_view text) {
  auto wide = ParseInt64(text);
  if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*wide);
}

}  // namespace platform::io
