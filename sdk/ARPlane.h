// ARPlane: a flat surface the engine found (native type Plane). Holds its native trackable reference through
// ARTrackable; its own queries are added by the trackable side of the SDK. Main thread.
#pragma once

#include <cstdint>

#include "sdk/ARTrackable.h"

namespace OrvaneARSDK {

class ARPlane : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;

  enum class ARPlaneType : int32_t {
    HORIZONTAL_UPWARD_FACING = 0,
    HORIZONTAL_DOWNWARD_FACING = 1,
    VERTICAL_FACING = 2,
    UNKNOWN_FACING = 3,
  };
  enum class ARPlaneSemanticLabel : int32_t {
    PLANE_OTHER = 0,
    PLANE_WALL = 1,
    PLANE_FLOOR = 2,
    PLANE_SEAT = 3,
    PLANE_TABLE = 4,
    PLANE_CEILING = 5,
  };
};

}  // namespace OrvaneARSDK
