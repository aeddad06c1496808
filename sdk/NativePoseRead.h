// ReadNativePose: reads a pose the engine writes into a native pose object (a plane's centre, a point, a hit)
// as a system pose. The pose object is made and destroyed around the call, also when the call throws.
// Main thread.
#pragma once

#include <utility>

#include "sdk/ARPoseAdapter.h"
#include "sdk/NDKSession.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

// `fill(VxArPose*)` makes the native call that writes the pose.
template <class F>
OrvaneARSDK::Pose ReadNativePose(NDKSession& session, F&& fill) {
  ARPoseAdapter& poses = session.PoseAdapter();
  VxArPose* pose = poses.Create();
  try {
    std::forward<F>(fill)(pose);
    OrvaneARSDK::Pose value = poses.GetPoseValue(pose);
    poses.Destroy(pose);
    return value;
  } catch (...) {
    poses.Destroy(pose);
    throw;
  }
}

// `call(VxArPose*)` makes a native call that reads the pose object holding `value`; answers what it answers.
template <class F>
auto WithNativePose(NDKSession& session, const OrvaneARSDK::Pose& value, F&& call) {
  ARPoseAdapter& poses = session.PoseAdapter();
  VxArPose* pose = poses.Create(value);
  try {
    auto result = std::forward<F>(call)(pose);
    poses.Destroy(pose);
    return result;
  } catch (...) {
    poses.Destroy(pose);
    throw;
  }
}

}  // namespace OrvaneARInternal
