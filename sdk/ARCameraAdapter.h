// ARCameraAdapter: the queries of a frame's camera: tracking state, poses (system frame, metres), projection
// matrix and image intrinsics. The camera handle comes from ARFrameAdapter::AcquireCameraHandle and is
// released by the caller with Release. Main thread.
#pragma once

#include "platform/engine/Matrix4x4.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraIntrinsics.h"
#include "sdk/ARTrackable.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

class NDKSession;

class ARCameraAdapter {
 public:
  explicit ARCameraAdapter(NDKSession& session) : m_ndkSession(session) {}

  // STOPPED for a value outside the legal range (logged).
  OrvaneARSDK::ARTrackable::TrackingState GetTrackingState(const VxArCamera* camera);
  // The camera pose (VxArCamera_getPose); identity for a missing camera.
  OrvaneARSDK::Pose GetPose2(const VxArCamera* camera);
  // The display-oriented camera pose; identity for a missing camera.
  OrvaneARSDK::Pose GetPose(const VxArCamera* camera);
  // Column-major projection for the two clip planes; identity when the engine leaves it.
  platform::engine::Matrix4x4 GetProjectionMatrix(const VxArCamera* camera, float nearClipPlane,
                                                  float farClipPlane);
  OrvaneARSDK::ARCameraIntrinsics GetImageIntrinsics(const VxArCamera* camera);
  void Release(VxArCamera* camera);

 private:
  template <class Getter>
  OrvaneARSDK::Pose ReadPose(const VxArCamera* camera, Getter getter);

  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
