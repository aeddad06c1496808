// ARFrame: the static face of the current camera frame (the one the last ARSession::Update produced): camera
// poses (system frame, metres) and tracking state, time stamp (nanoseconds), display changes and UV
// transform, view matrix, camera texture, light estimate, CPU images, metadata, intrinsics, point cloud,
// scene mesh, segmentation mask, mapping and alignment states, hit tests and the lists of trackables and
// anchors. Most queries answer only while the session is RUNNING or PAUSED and answer neutral values (or
// raise ARNotYetAvailableException for acquisitions) otherwise, without any native call. Nothing is cached
// (each query asks the engine again) except the trackable lists, which the session's trackable cache reads
// once per rendered frame. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraImageBytes.h"
#include "sdk/ARCameraIntrinsics.h"
#include "sdk/ARCameraMetadata.h"
#include "sdk/ARFrameEnums.h"
#include "sdk/ARLightEstimate.h"
#include "sdk/ARPointCloud.h"
#include "sdk/ARSceneMesh.h"
#include "sdk/ARTrackable.h"
#include "sdk/Pose.h"
// --- trackables and hit results (includes) ---
#include "sdk/ARHitResult.h"
#include "sdk/ARTrackableManager.h"
// --- end of trackables and hit results includes ---

namespace platform::render {
class Texture2D;
}
namespace platform::engine {
struct Touch;
}

namespace OrvaneARSDK {

class ARAnchor;
class ARPlane;

class ARFrame {
 public:
  // True exactly when the session is RUNNING.
  static bool TextureIsAvailable();
  // The external texture on the engine's camera texture (nullptr until the session set it up).
  static std::shared_ptr<platform::render::Texture2D> CameraTexture();
  // Four (u, v) pairs from display to camera-texture coordinates. Anything but 8 values logs "wrong
  // inUVCoords" and raises std::invalid_argument("inUVCoords is wrong") in any state; a closed gate raises
  // ARNotYetAvailableException.
  static std::array<float, 8> GetTransformDisplayUvCoords(const std::vector<float>& inUVCoords);
  // The camera pose; identity when closed.
  static Pose GetPose();
  static Pose GetPose2();
  // The display-oriented camera pose; identity when closed.
  static Pose GetDisplayPose();
  static Pose GetPoseInVessa() { return GetPose(); }
  // The inverse of TRS(pose) of GetPose(); identity when closed.
  static platform::engine::Matrix4x4 GetViewMatrix();
  // STOPPED when closed.
  static ARTrackable::TrackingState GetTrackingState();
  // Nanoseconds; 0 when closed.
  static int64_t GetTimestampNs();
  // True once after a display geometry was handed to the engine, else the engine's flag; false when closed.
  static bool IsDisplayGeometryChanged();
  static bool IsDisplayRotationChanged() { return IsDisplayGeometryChanged(); }
  // Valid false and intensity 1 when closed.
  static ARLightEstimate GetLightEstimate();
  // The acquisitions raise ARNotYetAvailableException when closed and the typed error of a failing status.
  static std::shared_ptr<ARPointCloud> AcquirePointCloud();
  static std::shared_ptr<ARPointCloud> GetPointCloud() { return AcquirePointCloud(); }
  // The caller owns the mask handle; none when the engine gives none.
  static VxArSegmentMask* AcquireSegmentMask();
  static std::unique_ptr<ARCameraImageBytes> AcquireCameraImageBytes();
  static std::unique_ptr<ARCameraImageBytes> AcquireDepthImageBytes();
  static std::unique_ptr<ARCameraImageBytes> AcquireCameraHDImageBytes();
  static std::unique_ptr<ARCameraMetadata> GetCameraMetadata();
  static std::unique_ptr<ARSceneMesh> AcquireSceneMesh();
  // The camera image intrinsics of the current frame; not gated. All zero (five zero distortion values) when
  // there is no session or no frame to ask.
  static ARCameraIntrinsics ImageIntrinsics();
  // NOT_AVAILABLE when closed.
  static ARWorldMappingState GetWorldMappingStatus();
  // NONE when closed.
  static ARAlignState GetAlignState();
  // UPDATED: the anchors this frame updated; ALL: every anchor of the session (the anchor cache); NEW: none.
  // Empty when closed.
  static std::vector<std::shared_ptr<ARAnchor>> GetAnchors(ARTrackableQueryFilter filter);
  static std::vector<std::shared_ptr<ARAnchor>> GetUpdatedAnchors() {
    return GetAnchors(ARTrackableQueryFilter::UPDATED);
  }

  // --- trackables and hit results ---
  // The hits at screen point (xPx, yPx), in pixels with y growing downwards from the top of the screen, in
  // the engine's order (plane hits as ARPlaneHitResult, point hits as ARPointCloudHitResult holding the
  // frame's point cloud, hits on other kinds as ARHitResult). Empty when closed.
  static std::vector<std::unique_ptr<ARHitResult>> HitTest(float xPx, float yPx);
  // The hits at the screen position of a touch of the platform's input (whose y grows upwards from the
  // bottom). Empty when closed.
  static std::vector<std::unique_ptr<ARHitResult>> HitTest(const platform::engine::Touch& touch);
  // The hits of an area given as (x, y) pairs in engine screen pixels. Empty when closed; an empty array
  // logs the error "HitTestArea inPoints is empty", a failing engine status logs "HitTestArea status is
  // error:<status>"; neither raises.
  static std::vector<std::unique_ptr<ARHitResult>> HitTestArea(const std::vector<float>& input2DPoints);
  // Clears `trackableList` and fills it with the session's trackables of type T that `filter` selects (ALL,
  // NEW: listed for the first time in this frame, UPDATED: updated by this frame), from the trackable cache.
  // A missing list logs "GetTrackables test trackableList == null" and raises std::invalid_argument, in any
  // state; when closed the list is cleared and "GetTrackables test SessionStatus != ARSessionStatus.RUNNING"
  // logged.
  template <class T>
  static void GetTrackables(std::vector<std::shared_ptr<T>>* trackableList, ARTrackableQueryFilter filter) {
    static_assert(std::is_base_of_v<ARTrackable, T>, "GetTrackables lists trackables");
    if (trackableList == nullptr) {
      LogMissingTrackableList();
      throw std::invalid_argument("");
    }
    std::shared_ptr<OrvaneARInternal::ARTrackableManager> trackables = OpenTrackableManager();
    if (!trackables) {
      trackableList->clear();
      return;
    }
    trackables->GetTrackables(*trackableList, filter);
  }
  template <class T>
  static void GetTrackables(std::vector<std::shared_ptr<T>>& trackableList, ARTrackableQueryFilter filter) {
    GetTrackables(&trackableList, filter);
  }
  // A new list filled by GetTrackables<ARPlane>.
  static std::vector<std::shared_ptr<ARPlane>> GetPlanes(ARTrackableQueryFilter filter);
  static std::vector<std::shared_ptr<ARPlane>> GetUpdatedPlanes() {
    return GetPlanes(ARTrackableQueryFilter::UPDATED);
  }
  // --- end of trackables and hit results ---

 private:
  // --- trackables and hit results ---
  // The session's trackable cache (keeping the session alive) when the gate is open; else nullptr, with the
  // closed-gate warning of GetTrackables.
  static std::shared_ptr<OrvaneARInternal::ARTrackableManager> OpenTrackableManager();
  static void LogMissingTrackableList();
  // --- end of trackables and hit results ---
  // The session when the gate is open (RUNNING or PAUSED with a native session), else nullptr.
  static std::shared_ptr<OrvaneARInternal::NDKSession> OpenSession();
  static std::shared_ptr<OrvaneARInternal::NDKSession> OpenSessionOrThrow();
  // The same gate for a query that only borrows the session for its own duration (no reference kept).
  static OrvaneARInternal::NDKSession* OpenSessionInCall();
};

}  // namespace OrvaneARSDK
