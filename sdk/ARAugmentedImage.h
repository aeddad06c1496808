// ARAugmentedImage: a picture of the session's image database found in the world (native type
// AugmentedImage). Holds its native trackable reference through ARTrackable; its own queries are added by the
// trackable side of the SDK. Main thread.
#pragma once

#include <cstdint>

#include "sdk/ARTrackable.h"

namespace OrvaneARSDK {

class ARAugmentedImage : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;
};

}  // namespace OrvaneARSDK
