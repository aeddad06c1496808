// ARFaceAdapter: the native face calls for one NDKSession (the session handle first): pose, geometry and
// blend shapes. Main thread.
#pragma once

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

class NDKSession;

class ARFaceAdapter {
 public:
  explicit ARFaceAdapter(NDKSession& session) : m_ndkSession(session) {}

  // The face pose through the usual conversion (z mirrored).
  OrvaneARSDK::Pose GetPose(const VxArTrackable* face);
  // Acquired objects the caller releases; nullptr for none.
  VxArFaceGeometry* AcquireGeometry(const VxArTrackable* face);
  VxArFaceBlendShapes* AcquireBlendShapes(const VxArTrackable* face);

 private:
  NDKSession& m_ndkSession;  // non-owning
};

}  // namespace OrvaneARInternal
