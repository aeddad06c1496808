// ARObject: a 3D object of the recognition database found in the world (native type Object). Holds its native
// trackable reference through ARTrackable; its own queries are added by the trackable side of the SDK. Main
// thread.
#pragma once

#include <cstdint>

#include "sdk/ARTrackable.h"

namespace OrvaneARSDK {

class ARObject : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;
};

}  // namespace OrvaneARSDK
