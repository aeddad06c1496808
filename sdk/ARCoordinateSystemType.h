// ARCoordinateSystemType: the frame in which the engine reports body and hand skeleton coordinates.
#pragma once

#include <cstdint>

namespace OrvaneARSDK {

enum class ARCoordinateSystemType : int32_t {
  COORDINATE_SYSTEM_TYPE_UNKNOWN = -1,
  COORDINATE_SYSTEM_TYPE_3D_WORLD = 0,
  COORDINATE_SYSTEM_TYPE_3D_SELF = 1,
  COORDINATE_SYSTEM_TYPE_2D_IMAGE = 2,
  COORDINATE_SYSTEM_TYPE_3D_CAMERA = 3,
};

}  // namespace OrvaneARSDK
