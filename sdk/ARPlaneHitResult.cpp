// ARPlaneHitResult implementation: the plane queries of a plane hit.
#include "sdk/ARPlaneHitResult.h"

#include "sdk/ARPlane.h"

namespace OrvaneARSDK {

std::shared_ptr<ARPlane> ARPlaneHitResult::Plane() const {
  return std::dynamic_pointer_cast<ARPlane>(GetTrackable());
}

bool ARPlaneHitResult::IsHitInExtents() const {
  auto plane = Plane();
  return plane && plane->IsPoseInExtents(HitPose());
}

bool ARPlaneHitResult::IsHitInPolygon() const {
  auto plane = Plane();
  return plane && plane->IsPoseInPolygon(HitPose());
}

}  // namespace OrvaneARSDK
