// ARHitResult: one thing a screen-point or area hit test of the frame found. It owns its native hit-result
// object (destroyed when the result goes) and keeps its session alive as long as the caller keeps it. The
// kinds ARPlaneHitResult (a hit on a plane) and ARPointCloudHitResult (a hit on a feature point, with the
// frame's point cloud) derive from it. Main thread.
#pragma once

#include <memory>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARAnchor;
class ARTrackable;

class ARHitResult {
 public:
  // Takes over `hitResultHandle`.
  ARHitResult(VxArHitResult* hitResultHandle, std::shared_ptr<OrvaneARInternal::NDKSession> session)
      : m_ndkSession(std::move(session)), m_hitResultHandle(hitResultHandle) {}
  // Destroys the native hit result when there is one; a failing destroy is logged, never thrown.
  virtual ~ARHitResult();
  ARHitResult(const ARHitResult&) = delete;
  ARHitResult& operator=(const ARHitResult&) = delete;

  VxArHitResult* HitResultHandle() const { return m_hitResultHandle; }

  // Engine pose of the hit (left-handed, metres).
  Pose HitPose() const;
  Pose PoseInVessa() const { return HitPose(); }
  // Metres from the camera to the hit.
  float Distance() const;
  // The trackable hit (the session's cached wrapper, made when new).
  std::shared_ptr<ARTrackable> GetTrackable() const;
  // A new anchor at the hit, attached to the trackable hit; a refusal raises the typed error of its status.
  std::shared_ptr<ARAnchor> CreateAnchor();

 protected:
  std::shared_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
  VxArHitResult* m_hitResultHandle;
};

}  // namespace OrvaneARSDK
