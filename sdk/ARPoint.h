// ARPoint: a tracked feature point (native type Point): its pose and how its orientation was chosen. Holds
// its native trackable reference through ARTrackable; neutral answers once the session is gone. Main thread.
#pragma once

#include <cstdint>

#include "sdk/ARTrackable.h"
#include "sdk/Pose.h"

namespace OrvaneARSDK {

class ARPoint : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;

  enum class OrientationMode : int32_t { INITIALIZED_TO_IDENTITY = 0, ESTIMATED_SURFACE_NORMAL = 1 };

  // Engine pose of the point (left-handed, metres); identity once the session is gone.
  Pose GetPose() const;
  OrientationMode GetOrientationMode() const;
};

}  // namespace OrvaneARSDK
