// ARPlaneHitResult: a hit test result on a plane; holds its native hit result through ARHitResult. The plane
// queries (the plane, in extents, in polygon, front face) are added by the hit-result side of the SDK. Main
// thread.
#pragma once

#include "sdk/ARHitResult.h"

namespace OrvaneARSDK {

class ARPlaneHitResult : public ARHitResult {
 public:
  using ARHitResult::ARHitResult;
};

}  // namespace OrvaneARSDK
