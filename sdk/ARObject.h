// ARObject: a 3D object of the loaded recognition database found in the world (native type Object): its
// centre pose, its index in the database (1-based) and its name. The engine reports objects only while
// object recognition is enabled and a database is loaded. Holds its native trackable reference through
// ARTrackable; neutral answers once the session is gone. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/ARTrackable.h"
#include "sdk/Pose.h"

namespace OrvaneARSDK {

class ARObject : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;

  // Engine pose of the object's centre (left-handed, metres).
  Pose GetCenterPose() const;
  // The object's index in the recognition database (the first object is 1); 0 once the session is gone.
  int32_t GetObjectId() const;
  // The object's name in the database ("" when the engine gives none).
  std::string GetName() const;
};

}  // namespace OrvaneARSDK
