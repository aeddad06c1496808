// ARCameraIntrinsics: the pinhole model of the CPU camera image as the engine reports it: focal length and
// principal point in pixels, the image size in pixels and the lens distortion coefficients (five when read
// from a frame or an online-intrinsics event). A plain value with no native part.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/Vector2.h"

namespace OrvaneARSDK {

struct ARCameraIntrinsics {
  platform::engine::Vector2 ARFocalLength;         // fx, fy (pixels)
  platform::engine::Vector2 ARPrincipalPoint;      // cx, cy (pixels)
  std::array<int32_t, 2> ARImageDimensions{0, 0};  // width, height (pixels)
  std::vector<float> ARDistortion;

  ARCameraIntrinsics() = default;
  ARCameraIntrinsics(platform::engine::Vector2 focalLength, platform::engine::Vector2 principalPoint,
                     std::array<int32_t, 2> imageDimensions, std::vector<float> distortion)
      : ARFocalLength(focalLength),
        ARPrincipalPoint(principalPoint),
        ARImageDimensions(imageDimensions),
        ARDistortion(std::move(distortion)) {}
};

}  // namespace OrvaneARSDK
