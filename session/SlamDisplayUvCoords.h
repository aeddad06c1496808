// Where the four corners of the screen fall in the camera texture (u, v each), as the background renderer
// draws the camera image. A plain value.
#pragma once

#include "platform/engine/Vector2.h"

namespace Virelia::Trevane {

struct SlamDisplayUvCoords {
  platform::engine::Vector2 TopLeft;
  platform::engine::Vector2 TopRight;
  platform::engine::Vector2 BottomLeft;
  platform::engine::Vector2 BottomRight;

  // Top-left (0, 1), top-right (1, 1), bottom-left (0, 0), bottom-right (1, 0).
  static const SlamDisplayUvCoords FullScreenUvCoords;

  constexpr SlamDisplayUvCoords() = default;
  constexpr SlamDisplayUvCoords(float topLeftX, float topLeftY, float topRightX, float topRightY,
                                float bottomLeftX, float bottomLeftY, float bottomRightX, float bottomRightY)
      : TopLeft(topLeftX, topLeftY),
        TopRight(topRightX, topRightY),
        BottomLeft(bottomLeftX, bottomLeftY),
        BottomRight(bottomRightX, bottomRightY) {}
};

inline constexpr SlamDisplayUvCoords SlamDisplayUvCoords::FullScreenUvCoords{0, 1, 1, 1, 0, 0, 1, 0};

}  // namespace Virelia::Trevane
