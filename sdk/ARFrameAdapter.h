// ARFrameAdapter: the queries of the session's current frame (NDKSession::FrameHandle): time stamp, display
// changes and UV transform, light estimate, the acquisitions of camera, point cloud, images, metadata, scene
// mesh and segmentation mask, and the mapping and alignment states. Acquired handles belong to the caller.
// Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARFrameEnums.h"
#include "sdk/ARLightEstimate.h"

namespace OrvaneARSDK {
class ARAnchor;
// --- trackables and hit results (declarations) ---
class ARHitResult;
class ARTrackable;
// --- end of trackables and hit results declarations ---
}  // namespace OrvaneARSDK

namespace OrvaneARInternal {

class NDKSession;

class ARFrameAdapter {
 public:
  explicit ARFrameAdapter(NDKSession& session) : m_ndkSession(session) {}

  VxArFrame* Create();
  void Destroy(VxArFrame* frame);
  bool GetDisplayGeometryChanged();
  // Nanoseconds.
  int64_t GetTimestamp();
  // The 8 values (four u, v pairs) transformed from display to camera-texture coordinates.
  std::array<float, 8> TransformDisplayUvCoords(const std::array<float, 8>& inUV);
  OrvaneARSDK::ARLightEstimate GetLightEstimate();
  // Status translated (typed errors); the handle belongs to the caller.
  VxArPointCloud* AcquirePointCloudHandle();
  // The status is ignored; none when the engine gives none.
  VxArSegmentMask* AcquireSegmentMask();
  // None when the frame has no camera; the caller releases it.
  VxArCamera* AcquireCameraHandle();
  VxArImageMetadata* AcquireImageMetadata();
  VxArImage* AcquireCameraImage();
  VxArImage* AcquireDepthImage();
  VxArImage* AcquireCameraPreviewImage();
  VxArSceneMesh* AcquireSceneMesh();
  // Logs "NDK world map status <value>" on every call; NOT_AVAILABLE for an illegal value.
  OrvaneARSDK::ARWorldMappingState GetMappingState();
  // FAILED for an illegal value.
  OrvaneARSDK::ARAlignState GetAlignState();
  // Clears `anchors` and fills it, in the engine's order, with the cached wrappers of the anchors this frame
  // updated; an anchor the cache does not hold is left out (its reference is given back).
  void GetUpdatedAnchors(std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors);

  // --- trackables and hit results ---
  // Clears `list` and fills it, in the engine's order, with the hits at (x, y) in engine screen pixels (y
  // from the bottom): a plane hit as ARPlaneHitResult, a point hit as ARPointCloudHitResult with the frame's
  // point cloud, a hit on any other kind as ARHitResult; a hit on no trackable (Invalid) or of code
  // 0x41520105 is dropped. Every native list, hit and trackable reference not handed out is given back, also
  // when an engine call fails.
  void HitTest(float x, float y, std::vector<std::unique_ptr<OrvaneARSDK::ARHitResult>>& list);
  // The same for the area of `points` (x, y pairs in engine screen pixels). An empty array logs the error
  // "HitTestArea inPoints is empty" and a failing status logs "HitTestArea status is error:<status>"; both
  // leave `list` empty and raise nothing.
  void HitTestArea(const std::vector<float>& points,
                   std::vector<std::unique_ptr<OrvaneARSDK::ARHitResult>>& list);
  // Clears `list` and fills it with the cached wrappers of the trackables (of any type) this frame updated; a
  // trackable the cache does not hold yet is left out (its reference is given back).
  void GetUpdatedTrackables(std::vector<std::shared_ptr<OrvaneARSDK::ARTrackable>>& list);
  // --- end of trackables and hit results ---

 private:
  // --- trackables and hit results ---
  // Appends the results of a filled native hit-result list to `out` (see HitTest).
  void CollectHitResults(const VxArHitResultList* hits,
                         std::vector<std::unique_ptr<OrvaneARSDK::ARHitResult>>& out);
  // --- end of trackables and hit results ---

  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
