// Text form shared by the math types' ToString(): fixed decimals, "C" locale, ", " between values.
#pragma once

#include <initializer_list>
#include <string>

namespace platform::engine::math_text {

// v with `decimals` digits after the point (clamped to 0..9).
std::string Number(float v, int decimals);
// "(a, b, c)" with `decimals` digits after the point (clamped to 0..9).
std::string Parenthesized(std::initializer_list<float> values, int decimals);

}  // namespace platform::engine::math_text
