// ARPlaneHitResult: a hit test result on a plane: the plane, and whether the hit lies in its extents or its
// polygon. Holds its native hit result through ARHitResult. Main thread.
#pragma once

#include <memory>

#include "sdk/ARHitResult.h"

namespace OrvaneARSDK {

class ARPlane;

class ARPlaneHitResult : public ARHitResult {
 public:
  using ARHitResult::ARHitResult;

  // The plane hit; none when the trackable is no plane.
  std::shared_ptr<ARPlane> Plane() const;
  bool IsHitInExtents() const;
  bool IsHitInPolygon() const;
  // Hits are only reported on a plane's front face.
  bool IsHitOnFrontFace() const { return true; }
};

}  // namespace OrvaneARSDK
