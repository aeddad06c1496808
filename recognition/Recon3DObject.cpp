/*
 * Anchors a pose to the recognised trackable; without one, returns null.
 */
#include "recognition/Recon3DObject.h"

#include "sdk/ARAnchor.h"

std::shared_ptr<OrvaneARSDK::ARAnchor> Recon3DObject::CreateAnchor(const OrvaneARSDK::Pose& pose) const {
  return mTrackable ? mTrackable->CreateAnchor(pose) : nullptr;
}
