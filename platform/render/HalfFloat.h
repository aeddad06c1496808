// IEEE 754 binary16 conversion for R16F pixels.
#pragma once

#include <cstdint>

namespace platform::render {

// Nearest binary16 value of `value` (round to nearest even; overflow gives infinity).
std::uint16_t FloatToHalf(float value);
// The float value of a binary16 bit pattern.
float HalfToFloat(std::uint16_t bits);

}  // namespace platform::render
