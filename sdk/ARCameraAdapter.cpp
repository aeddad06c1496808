// ARCameraAdapter implementation: the queries of a frame's camera: tracking state, poses (system frame,
// metres), projection matrix and image intrinsics.
#include "sdk/ARCameraAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARPoseAdapter.h"
#include "sdk/AdapterConstants.h"
#include "sdk/NDKPoseData.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARInternal {

using OrvaneARSDK::ARTrackable;
using OrvaneARSDK::Pose;
using platform::native::TrevaneBindings;

// Asks the engine about one frame's camera and turns the answers into SDK values. GetPose and
// GetPose2 share ReadPose and differ only in the engine getter they pass; it creates an engine
// pose, has it filled, copies it out and destroys it. GetImageIntrinsics follows the same path
// with an intrinsics object. Nothing is kept between calls, and the camera handle stays the
// caller's until it is passed to Release.
ARTrackable::TrackingState ARCameraAdapter::GetTrackingState(const VxArCamera* camera) {
  int32_t state = static_cast<int32_t>(ARTrackable::TrackingState::STOPPED);
  TrevaneBindings::Get().VxArCamera_getTrackingState(m_ndkSession.SessionHandle(), camera, &state);
  // The number is checked before the cast, so a value outside the legal range never becomes an
  // enumerator; an unwritten answer is still STOPPED from the preset.
  if (!ValueLegalityChecker::CheckInt("GetTrackingState", state,
                                      AdapterConstants::Enum_TrackingState_MinIntValue,
                                      AdapterConstants::Enum_TrackingState_MaxIntValue))
    return ARTrackable::TrackingState::STOPPED;
  return static_cast<ARTrackable::TrackingState>(state);
}

template <class Getter>
Pose ARCameraAdapter::ReadPose(const VxArCamera* camera, Getter getter) {
  if (camera == nullptr) return Pose::identity();
  // What the pose adapter's Create, GetPoseValue and Destroy do, made here: every camera pose of every frame
  // is read this way, and its engine calls are the floor the read is measured against.
  const TrevaneBindings& api = TrevaneBindings::Get();
  VxArSession* session = m_ndkSession.SessionHandle();
  VxArPose* pose = nullptr;
  api.VxArPose_create(session, &NDKPoseData::kIdentityRaw, &pose);
  // Preset to identity, so an answer the engine leaves unwritten converts as the identity pose.
  platform::native::NDKPoseData raw = NDKPoseData::kIdentityRaw;
  try {
    // Order matters: the getter fills the engine's pose object, and only then can its raw values
    // be copied out.
    getter(session, camera, pose);
    api.VxArPose_getPoseRaw(session, pose, &raw);
  } catch (...) {
    // A throw from either call would otherwise skip the destroy below and leak the engine pose.
    api.VxArPose_destroy(pose);
    throw;
  }
  api.VxArPose_destroy(pose);
  // raw is a local copy, so it can be converted after the engine pose is gone.
  return NDKPoseData(raw).ToVessaPose();
}

Pose ARCameraAdapter::GetPose2(const VxArCamera* camera) {
  return ReadPose(camera, [](const VxArSession* s, const VxArCamera* c, VxArPose* p) {
    TrevaneBindings::Get().VxArCamera_getPose(s, c, p);
  });
}

Pose ARCameraAdapter::GetPose(const VxArCamera* camera) {
  return ReadPose(camera, [](const VxArSession* s, const VxArCamera* c, VxArPose* p) {
    TrevaneBindings::Get().VxArCamera_getDisplayOrientedPose(s, c, p);
  });
}

platform::engine::Matrix4x4 ARCameraAdapter::GetProjectionMatrix(const VxArCamera* camera,
                                                                 float nearClipPlane, float farClipPlane) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  TrevaneBindings::Get().VxArCamera_getProjectionMatrix(m_ndkSession.SessionHandle(), camera, nearClipPlane,
                                                        farClipPlane, m);
  platform::engine::Matrix4x4 matrix;
  // The engine's 16 floats run column by column: c = 3 takes m[12] to m[15], the fourth column.
  for (int c = 0; c < 4; ++c)
    matrix.SetColumn(c, platform::engine::Vector4(m[4 * c], m[4 * c + 1], m[4 * c + 2], m[4 * c + 3]));
  return matrix;
}

OrvaneARSDK::ARCameraIntrinsics ARCameraAdapter::GetImageIntrinsics(const VxArCamera* camera) {
  const auto& api = TrevaneBindings::Get();
  VxArSession* session = m_ndkSession.SessionHandle();
  VxArCameraIntrinsics* intrinsics = nullptr;
  api.VxArCameraIntrinsics_create(session, &intrinsics);
  float fx = 0, fy = 0, cx = 0, cy = 0;
  int32_t width = 0, height = 0;
  // Sized before the call because the engine writes through data(), which cannot grow the vector;
  // five floats are all the room it gets.
  std::vector<float> distortion(5, 0.0f);
  try {
    api.VxArCamera_getImageIntrinsics(session, camera, intrinsics);
    api.VxArCameraIntrinsics_getFocalLength(session, intrinsics, &fx, &fy);
    api.VxArCameraIntrinsics_getPrincipalPoint(session, intrinsics, &cx, &cy);
    api.VxArCameraIntrinsics_getImageDimensions(session, intrinsics, &width, &height);
    api.VxArCameraIntrinsics_getDistortion(session, intrinsics, distortion.data());
  } catch (...) {
    api.VxArCameraIntrinsics_destroy(session, intrinsics);
    throw;
  }
  api.VxArCameraIntrinsics_destroy(session, intrinsics);
  return OrvaneARSDK::ARCameraIntrinsics({fx, fy}, {cx, cy}, {width, height}, std::move(distortion));
}

void ARCameraAdapter::Release(VxArCamera* camera) {
  TrevaneBindings::Get().VxArCamera_release(camera);
}

}  // namespace OrvaneARInternal
