// ARHand: a tracked hand (native type Hand). Holds its native trackable reference through ARTrackable; its
// own queries are added by the trackable side of the SDK. Main thread.
#pragma once

#include <cstdint>

#include "sdk/ARTrackable.h"

namespace OrvaneARSDK {

class ARHand : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;
};

}  // namespace OrvaneARSDK
