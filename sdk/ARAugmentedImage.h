// ARAugmentedImage: a picture of the session's image database found in the world (native type
// AugmentedImage): its centre pose, physical extents, index in the database and name. Holds its native
// trackable reference through ARTrackable; neutral answers once the session is gone. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/ARTrackable.h"
#include "sdk/Pose.h"

namespace OrvaneARSDK {

class ARAugmentedImage : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;

  // Engine pose of the picture's centre (left-handed, metres): y the picture's normal.
  Pose GetCenterPose() const;
  float GetExtentX() const;  // metres
  float GetExtentZ() const;  // metres
  // Index of the picture in the database the configuration holds (0 for the first entry).
  int32_t GetDataBaseIndex() const;
  // The picture's name in the database ("" once the session is gone).
  std::string AcquireName() const;
};

}  // namespace OrvaneARSDK
