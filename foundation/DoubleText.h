// Text and hash helpers shared by the double-precision math types: the default number text of a component,
// a component formatted with an explicit number format, and the 32-bit hash of one double.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace DoubleText {

// The default decimal form of a double (up to 15 significant digits, "." as the decimal point).
std::string Format(double value);

// A number format of the usual kind: "" or "G" (default form), "G<n>" (n significant digits),
// "F<n>" (n digits after the point), "E<n>" (scientific with n fraction digits), "R" (round trip).
// An unknown format raises std::invalid_argument naming it.
std::string Format(double value, std::string_view format);

// Hash of one double: the two 32-bit halves of its bit pattern combined by xor; 0 and -0 hash alike.
std::int32_t Hash(double value);

}  // namespace DoubleText
