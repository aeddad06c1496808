// NDKSession: the native handles of one AR session (the engine session, the current frame, the config of the
// last configure) and one adapter per native object kind. The session owns its adapters; each adapter keeps a
// non-owning back reference to it, so nothing inside the session keeps the session alive: it is released,
// with its native handles, when its last owner (the session manager, or an SDK object that outlives a call
// and holds a std::shared_ptr to it) lets go. The engine session itself (NativeSession) is also held by the
// SDK objects that own handles of its world and hold this session only weakly (anchors, face geometries), so
// it is destroyed only after they gave those handles back. Main thread.
#pragma once

#include <memory>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/NativeSession.h"

namespace OrvaneARInternal {

class ARSessionAdapter;
class ARAnchorAdapter;
class ARAnchorManager;
// --- adapters owned by sdk2 (declarations) ---
class ARCameraMetadataAdapter;
class ARPointCloudAdapter;
class ARFrameAdapter;
class ARCameraAdapter;
class ARPoseAdapter;
class ARConfigBaseAdapter;
class ARLightEstimateAdapter;
class ARImageAdapter;
class ARCameraConfigAdapter;
class ARSceneMeshAdapter;
class ARVideoSourceAdapter;
// --- end of sdk2 declarations ---
// --- trackables and hit results (declarations) ---
class ARTrackbaleAdapter;
class ARTrackableManager;
class ARHitResultAdapter;
// --- end of trackables and hit results declarations ---

class NDKSession : public std::enable_shared_from_this<NDKSession> {
 public:
  // Builds the adapters, then creates the engine session (JNI environment and activity from ARVessaHelper).
  // An engine error of the creation propagates as its typed error; nothing is leaked then.
  static std::shared_ptr<NDKSession> Create();
  // Releases the frame, the session (unless an SDK object still holds it: then when the last one lets go)
  // and the config that are set, each exactly once; a failing release is logged, never thrown.
  ~NDKSession();
  NDKSession(const NDKSession&) = delete;
  NDKSession& operator=(const NDKSession&) = delete;

  VxArSession* SessionHandle() const { return native_ ? native_->Handle() : nullptr; }
  void SetSessionHandle(VxArSession* handle) {
    if (native_) native_->SetHandle(handle);
  }
  // The engine session, for the SDK objects that must give their handles back before it is destroyed.
  const std::shared_ptr<NativeSession>& Native() const { return native_; }
  VxArFrame* FrameHandle() const { return frameHandle_; }
  void SetFrameHandle(VxArFrame* handle) { frameHandle_ = handle; }
  VxArConfig* ConfigHandle() const { return configHandle_; }
  void SetConfigHandle(VxArConfig* handle) { configHandle_ = handle; }
  // True once this session registered the notify function with its engine session (each native session
  // registers it once: a session created after Stop gets events again).
  bool NotifyRegistered() const { return notifyRegistered_; }
  void SetNotifyRegistered(bool registered) { notifyRegistered_ = registered; }

  ARSessionAdapter& SessionAdapter() { return *sessionAdapter_; }
  ARAnchorAdapter& AnchorAdapter() { return *anchorAdapter_; }
  // The session's anchor wrappers (each holds this session weakly).
  ARAnchorManager& AnchorManager() { return *anchorManager_; }
  // --- adapters owned by sdk2 (accessors) ---
  ARCameraMetadataAdapter& CameraMetadataAdapter() { return *cameraMetadataAdapter_; }
  ARPointCloudAdapter& PointCloudAdapter() { return *pointCloudAdapter_; }
  ARFrameAdapter& FrameAdapter() { return *frameAdapter_; }
  ARCameraAdapter& CameraAdapter() { return *cameraAdapter_; }
  ARPoseAdapter& PoseAdapter() { return *poseAdapter_; }
  ARConfigBaseAdapter& ConfigBaseAdapter() { return *configBaseAdapter_; }
  ARLightEstimateAdapter& LightEstimateAdapter() { return *lightEstimateAdapter_; }
  ARImageAdapter& ImageAdapter() { return *imageAdapter_; }
  ARCameraConfigAdapter& CameraConfigAdapter() { return *cameraConfigAdapter_; }
  ARSceneMeshAdapter& SceneMeshAdapter() { return *sceneMeshAdapter_; }
  ARVideoSourceAdapter& VideoSourceAdapter() { return *videoSourceAdapter_; }
  // --- end of sdk2 accessors ---
  // --- trackables and hit results (accessors) ---
  ARTrackbaleAdapter& TrackableAdapter() { return *trackableAdapter_; }
  ARHitResultAdapter& HitResultAdapter() { return *hitResultAdapter_; }
  // The session's trackable wrappers (each holds this session weakly).
  ARTrackableManager& TrackableManager() { return *trackableManager_; }
  // --- end of trackables and hit results accessors ---

 private:
  NDKSession();

  std::shared_ptr<NativeSession> native_ = std::make_shared<NativeSession>(nullptr);
  VxArFrame* frameHandle_ = nullptr;
  VxArConfig* configHandle_ = nullptr;
  bool notifyRegistered_ = false;

  std::unique_ptr<ARSessionAdapter> sessionAdapter_;
  std::unique_ptr<ARAnchorAdapter> anchorAdapter_;
  std::unique_ptr<ARAnchorManager> anchorManager_;
  // --- adapters owned by sdk2 (members) ---
  std::unique_ptr<ARCameraMetadataAdapter> cameraMetadataAdapter_;
  std::unique_ptr<ARPointCloudAdapter> pointCloudAdapter_;
  std::unique_ptr<ARFrameAdapter> frameAdapter_;
  std::unique_ptr<ARCameraAdapter> cameraAdapter_;
  std::unique_ptr<ARPoseAdapter> poseAdapter_;
  std::unique_ptr<ARConfigBaseAdapter> configBaseAdapter_;
  std::unique_ptr<ARLightEstimateAdapter> lightEstimateAdapter_;
  std::unique_ptr<ARImageAdapter> imageAdapter_;
  std::unique_ptr<ARCameraConfigAdapter> cameraConfigAdapter_;
  std::unique_ptr<ARSceneMeshAdapter> sceneMeshAdapter_;
  std::unique_ptr<ARVideoSourceAdapter> videoSourceAdapter_;
  // --- end of sdk2 members ---
  // --- trackables and hit results (members) ---
  std::unique_ptr<ARTrackbaleAdapter> trackableAdapter_;
  std::unique_ptr<ARHitResultAdapter> hitResultAdapter_;
  std::unique_ptr<ARTrackableManager> trackableManager_;
  // --- end of trackables and hit results members ---
};

}  // namespace OrvaneARInternal
