// ARFaceAdapter implementation.
#include "sdk/ARFaceAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"
#include "sdk/NativePoseRead.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

// Forwards face queries to the native bindings with the session handle first. The pose goes
// through ReadNativePose, which receives a callback that fills a native pose, while geometry and
// blend shapes come back as acquired raw pointers for the caller to release.
OrvaneARSDK::Pose ARFaceAdapter::GetPose(const VxArTrackable* face) {
  return ReadNativePose(m_ndkSession, [&](VxArPose* pose) {
    TrevaneBindings::Get().VxArFace_getPose(m_ndkSession.SessionHandle(), face, pose);
  });
}

VxArFaceGeometry* ARFaceAdapter::AcquireGeometry(const VxArTrackable* face) {
  // Starts as null so that a call that writes nothing reads as no geometry.
  VxArFaceGeometry* geometry = nullptr;
  TrevaneBindings::Get().VxArFace_acquireGeometry(m_ndkSession.SessionHandle(), face, &geometry);
  return geometry;
}

VxArFaceBlendShapes* ARFaceAdapter::AcquireBlendShapes(const VxArTrackable* face) {
  VxArFaceBlendShapes* shapes = nullptr;
  TrevaneBindings::Get().VxArFace_acquireBlendShapes(m_ndkSession.SessionHandle(), face, &shapes);
  return shapes;
}

}  // namespace OrvaneARInternal
