// The CPU pass of the panoramic sky shader ("Skybox/Panoramic"): one equirectangular picture (360 degrees
// around, 180 degrees from the zenith down) mapped around the viewer, so a camera clearing to this sky shows
// the part of the picture it looks at. A camera hands the pass its view through the global shader vectors
// below before it draws the sky (Camera::Render); without them the pass looks straight ahead along +z with a
// 60 degree field of view.
//
// Mapping (left-handed, y up): a view direction d gives u = 0.5 + atan2(d.x, d.z) / 2pi - "_Rotation" / 360
// (wrapped to 0..1; the picture's middle column straight ahead, its left and right edges behind) and
// v = 0.5 + asin(d.y / |d|) / pi (the top row at the zenith). "_Exposure" (1 when unset) scales the colour.
// Nearest-pixel sampling. Main thread (runs inside blits).
#pragma once

#include "platform/render/ShaderPassArgs.h"

namespace platform::render {

class PanoramicSky {
 public:
  static constexpr const char* kShaderName = "Skybox/Panoramic";
  // World-space directions from the camera to its viewport's bottom-left, bottom-right and top-left corners
  // at unit depth (x, y, z; w unused). A pixel's direction interpolates between them.
  static constexpr const char* kRayBottomLeft = "_SkyRayBottomLeft";
  static constexpr const char* kRayBottomRight = "_SkyRayBottomRight";
  static constexpr const char* kRayTopLeft = "_SkyRayTopLeft";

  static void Pass(const ShaderPassArgs& args);
};

}  // namespace platform::render
