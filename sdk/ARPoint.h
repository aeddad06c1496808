// ARPoint: a tracked feature point (native type Point). Holds its native trackable reference through
// ARTrackable; its own queries are added by the trackable side of the SDK. Main thread.
#pragma once

#include <cstdint>

#include "sdk/ARTrackable.h"

namespace OrvaneARSDK {

class ARPoint : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;

  enum class OrientationMode : int32_t { INITIALIZED_TO_IDENTITY = 0, ESTIMATED_SURFACE_NORMAL = 1 };
};

}  // namespace OrvaneARSDK
