// NDKCameraIntrinsics: the online camera intrinsics of native notify event 3 (80 bytes, little-endian):
// image size and pinhole parameters in pixels of the CPU camera image, five distortion coefficients.
#pragma once

#include <cstdint>

namespace OrvaneARInternal {

struct NDKCameraIntrinsics {
  int32_t width = 0;
  int32_t height = 0;
  double fx = 0, fy = 0, cx = 0, cy = 0;
  double distortion[5] = {0, 0, 0, 0, 0};
};
static_assert(sizeof(NDKCameraIntrinsics) == 80);

}  // namespace OrvaneARInternal
