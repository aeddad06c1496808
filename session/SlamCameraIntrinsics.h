// The camera intrinsics of the current frame's CPU image as the data provider serves them: focal length and
// principal point in pixels, the image size in pixels and the lens distortion (the localisation request
// sends entries 0 to 4 as k1, k2, k3, r1, r2). A plain value.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/Vector2.h"

namespace Virelia::Trevane {

struct SlamCameraIntrinsics {
  platform::engine::Vector2 FocalLength;          // fx, fy (pixels)
  platform::engine::Vector2 PrincipalPoint;       // cx, cy (pixels)
  std::array<std::int32_t, 2> ImageDimensions{};  // width, height (pixels)
  std::vector<float> ARDistortion;

  SlamCameraIntrinsics() = default;
  SlamCameraIntrinsics(platform::engine::Vector2 focalLength, platform::engine::Vector2 principalPoint,
                       std::array<std::int32_t, 2> imageDimensions, std::vector<float> distortion)
      : FocalLength(focalLength),
        PrincipalPoint(principalPoint),
        ImageDimensions(imageDimensions),
        ARDistortion(std::move(distortion)) {}
};

}  // namespace Virelia::Trevane
