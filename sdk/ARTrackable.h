// ARTrackable: something the engine tracks in the world (planes, points, images, objects, faces, bodies,
// hands). Only the tracking state is modelled here, which the camera shares with every trackable; the
// trackable kinds, their cache and their queries belong to the trackable side of the SDK.
#pragma once

#include <cstdint>

namespace OrvaneARSDK {

class ARTrackable {
 public:
  enum class TrackingState : int32_t { TRACKING = 0, PAUSED = 1, STOPPED = 2 };

  virtual ~ARTrackable() = default;
};

}  // namespace OrvaneARSDK
