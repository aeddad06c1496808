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
}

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

 private:
  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
