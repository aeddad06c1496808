// Locale-independent number text: the one "default decimal form" every writer of numbers to a peer, a log
// or a file uses, and the matching readers.
//
// Rule (the general "G" format with a fixed number of significant digits):
//  - single precision: up to 7 significant digits; double precision: up to 15;
//  - the value is rounded to that many significant digits, correctly from its exact binary value (a value
//    exactly half-way between two texts goes to the even last digit: 500123.25f -> "500123.2"); let E be the
//    decimal exponent of the rounded value (d.ddd x 10^E). When -5 < E < digits the text is fixed-point,
//    otherwise scientific;
//  - trailing zeros of the fraction are removed, and the "." with them when nothing is left after it;
//  - "." is always the decimal point, there is no grouping, whatever the process locale;
//  - scientific form is mantissa, "E", sign ("+" or "-") and at least two exponent digits: "1E-05",
//    "1.234568E+08", "1E+15";
//  - negative zero is written "0" (the sign of zero carries nothing a reader of these texts uses, and equal
//    values then have equal texts);
//  - not-a-number is "NaN", infinities are "Infinity" and "-Infinity".
// Integers (and 64-bit time values) are plain decimal digits with a leading "-" when negative.
//
// Examples: 0.1f -> "0.1", 1e-05 -> "1E-05", 123456789.0 -> "123456789", 123456789.0f -> "1.234568E+08",
// 500123.25 -> "500123.25", 3456789.123456789 -> "3456789.12345679", -0.0 -> "0".
//
// Thread-safe (no state).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::io {

class NumberText {
 public:
  static constexpr int kFloatDigits = 7;
  static constexpr int kDoubleDigits = 15;

  // Single precision, up to 7 significant digits.
  static std::string Format(float value);
  // Double precision, up to 15 significant digits.
  static std::string Format(double value);
  // The general form with an explicit number of significant digits (1..17).
  static std::string FormatGeneral(double value, int significantDigits);
  // Plain decimal integers.
  static std::string Format(int value);
  static std::string Format(long value);
  static std::string Format(long long value);
  static std::string Format(unsigned value);
  static std::string Format(unsigned long value);
  static std::string Format(unsigned long long value);

  // Readers, locale-independent: optional leading/trailing blanks, an optional sign, digits with "." as the
  // decimal point, an optional exponent ("e" or "E"), and the three special texts above (case-insensitive,
  // also "inf"/"nan"). Anything else left over makes the text not a number (none).
  static std::optional<double> ParseDouble(std::string_view text);
  static std::optional<float> ParseFloat(std::string_view text);
  static std::optional<std::int64_t> ParseInt64(std::string_view text);
  static std::optional<int> ParseInt(std::string_view text);
};

}  // namespace platform::io
