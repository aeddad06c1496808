// One object the tracking engine recognised in a frame, as the 3D recognition driver hands it on: the
// engine's trackable, its centre pose in the tracking frame, its 3D id (the engine's object id minus 1, the
// id the recognition switch and the region's effect names use), its name and tracking state.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>

#include "sdk/ARTrackable.h"
#include "sdk/Pose.h"

namespace OrvaneARSDK {
class ARAnchor;
}

struct Recon3DObject {
  std::shared_ptr<OrvaneARSDK::ARTrackable> mTrackable;
  OrvaneARSDK::Pose CenterPose;  // tracking frame, metres
  int ObjectId = 0;
  std::string ObjectName;
  OrvaneARSDK::ARTrackable::TrackingState TrackingState = OrvaneARSDK::ARTrackable::TrackingState::STOPPED;

  // An anchor on the object's trackable at `pose`; none when there is no trackable or the engine refuses.
  std::shared_ptr<OrvaneARSDK::ARAnchor> CreateAnchor(const OrvaneARSDK::Pose& pose) const;
};
