// ARCameraMetadataRational: a rational camera metadata value (two int32), as the NDK stores it (8 bytes).
#pragma once

#include <cstdint>

namespace OrvaneARSDK {

struct ARCameraMetadataRational {
  int32_t Numerator = 0;
  int32_t Denominator = 0;
};
static_assert(sizeof(ARCameraMetadataRational) == 8);

}  // namespace OrvaneARSDK
