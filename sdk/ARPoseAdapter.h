// ARPoseAdapter: creates, reads and destroys the engine's native pose objects, converting between the
// engine's right-handed record and the system's left-handed pose (NDKPoseData). The caller that creates a
// pose object destroys it before its call returns. Main thread.
#pragma once

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

class NDKSession;

class ARPoseAdapter {
 public:
  explicit ARPoseAdapter(NDKSession& session) : m_ndkSession(session) {}

  // A new pose object holding the pose (converted to the engine's frame).
  VxArPose* Create(const OrvaneARSDK::Pose& pose);
  // A new pose object holding the identity pose.
  VxArPose* Create();
  // The pose object's value as a system pose; the identity pose when the engine leaves it unfilled.
  OrvaneARSDK::Pose GetPoseValue(const VxArPose* handle);
  void Destroy(VxArPose* handle);

 private:
  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
