// ARFrameAdapter implementation: the queries of the session's current frame (NDKSession::FrameHandle): time
// stamp, display changes and UV transform, light estimate, the acquisitions of camera, point cloud, images,
// metadata, scene mesh and segmentation mask, and the mapping and alignment states.
#include "sdk/ARFrameAdapter.h"

#include <exception>
#include <utility>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARAnchorAdapter.h"
#include "sdk/ARAnchorManager.h"
#include "sdk/ARDebug.h"
#include "sdk/ARExceptionAdapter.h"
#include "sdk/ARLightEstimateAdapter.h"
#include "sdk/AdapterConstants.h"
#include "sdk/NDKSession.h"
#include "sdk/ScopedRelease.h"
#include "sdk/ValueLegalityChecker.h"
// --- trackables and hit results (includes) ---
#include "sdk/ARFrame.h"
#include "sdk/ARHitResult.h"
#include "sdk/ARHitResultAdapter.h"
#include "sdk/ARPlaneHitResult.h"
#include "sdk/ARPointCloudHitResult.h"
#include "sdk/ARTrackable.h"
#include "sdk/ARTrackableManager.h"
#include "sdk/ARTrackbaleAdapter.h"
// --- end of trackables and hit results includes ---

namespace OrvaneARInternal {

using namespace OrvaneARSDK;
using platform::native::TrevaneBindings;

// Works from the session handle alone, while the queries below also pass FrameHandle(). The
// engine's status is not read, so a null return is the only sign that no frame was made; the
// caller keeps the handle and hands it back through Destroy.
VxArFrame* ARFrameAdapter::Create() {
  VxArFrame* frame = nullptr;
  TrevaneBindings::Get().VxArFrame_create(m_ndkSession.SessionHandle(), &frame);
  return frame;
}

void ARFrameAdapter::Destroy(VxArFrame* frame) {
  TrevaneBindings::Get().VxArFrame_destroy(frame);
}

// Starts from 0, so a call that writes nothing reads as unchanged. The engine answers with an
// int32_t flag, and any non-zero value counts as true.
bool ARFrameAdapter::GetDisplayGeometryChanged() {
  int32_t changed = 0;
  TrevaneBindings::Get().VxArFrame_getDisplayGeometryChanged(m_ndkSession.SessionHandle(),
                                                             m_ndkSession.FrameHandle(), &changed);
  return changed != 0;
}

int64_t ARFrameAdapter::GetTimestamp() {
  int64_t timestamp = 0;
  TrevaneBindings::Get().VxArFrame_getTimestamp(m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(),
                                                &timestamp);
  return timestamp;
}

std::array<float, 8> ARFrameAdapter::TransformDisplayUvCoords(const std::array<float, 8>& inUV) {
  const std::array<float, 8> input = inUV;  // the engine reads its own copy
  std::array<float, 8> output{};
  // The count 8 is in floats, not in points: four (u, v) pairs, u at the even indexes and v at the
  // odd ones. `output` is zero-filled beforehand, so it holds defined values even if the engine
  // writes nothing.
  TrevaneBindings::Get().VxArFrame_transformDisplayUvCoords(
      m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(), 8, input.data(), output.data());
  return output;
}

// Has the engine fill a temporary native estimate, reads validity and intensity out of it, and
// returns them as plain values. The native object is gone before the result is built, so the
// returned ARLightEstimate depends on no engine handle.
ARLightEstimate ARFrameAdapter::GetLightEstimate() {
  ARLightEstimateAdapter& adapter = m_ndkSession.LightEstimateAdapter();
  VxArLightEstimate* estimate = adapter.Create();
  bool valid = false;
  float intensity = 0;
  try {
    TrevaneBindings::Get().VxArFrame_getLightEstimate(m_ndkSession.SessionHandle(),
                                                      m_ndkSession.FrameHandle(), estimate);
    // Both reads must come after the engine call above has filled `estimate` and before it is
    // destroyed.
    valid = adapter.GetState(estimate);
    intensity = adapter.GetPixelIntensity(estimate);
  } catch (...) {
    // Covers a failure in the fill or in either read: the estimate is destroyed here and the
    // exception passes on unchanged. The normal path has its own Destroy below, so exactly one of
    // the two runs.
    adapter.Destroy(estimate);
    throw;
  }
  adapter.Destroy(estimate);
  return ARLightEstimate(valid, intensity);
}

VxArPointCloud* ARFrameAdapter::AcquirePointCloudHandle() {
  VxArPointCloud* cloud = nullptr;
  const int32_t status = TrevaneBindings::Get().VxArFrame_acquirePointCloud(
      m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(), &cloud);
  // A failing status leaves through a typed exception here, so the return is reached only when the
  // status was accepted. The image, metadata and scene mesh acquisitions below follow the same
  // pattern.
  ARExceptionAdapter::ExtractException(status);
  return cloud;
}

// Unlike its neighbours, this does not turn the status into an exception, so a caller has to test
// the result for null before using or releasing it.
VxArSegmentMask* ARFrameAdapter::AcquireSegmentMask() {
  VxArSegmentMask* mask = nullptr;
  TrevaneBindings::Get().VxArFrame_acquireSegmentMask(m_ndkSession.SessionHandle(),
                                                      m_ndkSession.FrameHandle(), &mask);
  return mask;
}

// The status is not read; `camera` starts as null, and that is what the caller sees when the
// engine supplies none.
VxArCamera* ARFrameAdapter::AcquireCameraHandle() {
  VxArCamera* camera = nullptr;
  TrevaneBindings::Get().VxArFrame_acquireCamera(m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(),
                                                 &camera);
  return camera;
}

VxArImageMetadata* ARFrameAdapter::AcquireImageMetadata() {
  VxArImageMetadata* metadata = nullptr;
  const int32_t status = TrevaneBindings::Get().VxArFrame_acquireImageMetadata(
      m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(), &metadata);
  ARExceptionAdapter::ExtractException(status);
  return metadata;
}

VxArImage* ARFrameAdapter::AcquireCameraImage() {
  VxArImage* image = nullptr;
  const int32_t status = TrevaneBindings::Get().VxArFrame_acquireCameraImage(
      m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(), &image);
  ARExceptionAdapter::ExtractException(status);
  return image;
}

VxArImage* ARFrameAdapter::AcquireDepthImage() {
  VxArImage* image = nullptr;
  const int32_t status = TrevaneBindings::Get().VxArFrame_acquireDepthImage(
      m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(), &image);
  ARExceptionAdapter::ExtractException(status);
  return image;
}

VxArImage* ARFrameAdapter::AcquireCameraPreviewImage() {
  VxArImage* image = nullptr;
  const int32_t status = TrevaneBindings::Get().VxArFrame_acquireCameraPreviewImage(
      m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(), &image);
  ARExceptionAdapter::ExtractException(status);
  return image;
}

VxArSceneMesh* ARFrameAdapter::AcquireSceneMesh() {
  VxArSceneMesh* mesh = nullptr;
  const int32_t status = TrevaneBindings::Get().VxArFrame_acquireSceneMesh(m_ndkSession.SessionHandle(),
                                                                           m_ndkSession.FrameHandle(), &mesh);
  ARExceptionAdapter::ExtractException(status);
  return mesh;
}

ARWorldMappingState ARFrameAdapter::GetMappingState() {
  // Seeded with NOT_AVAILABLE, which is -1, rather than 0, because 0 is LIMITED and would report a
  // mapping state the engine never gave.
  int32_t state = static_cast<int32_t>(ARWorldMappingState::NOT_AVAILABLE);
  TrevaneBindings::Get().VxArFrame_getMappingState(m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(),
                                                   &state);
  // Logged before the range check, so the raw number of an illegal state still shows up even
  // though the caller only receives NOT_AVAILABLE.
  ARDebug::LogError("NDK world map status {0}", state);
  if (!ValueLegalityChecker::CheckInt("GetMappingState", state,
                                      AdapterConstants::Enum_ARWorldMappingState_MinIntValue,
                                      AdapterConstants::Enum_ARWorldMappingState_MaxIntValue))
    return ARWorldMappingState::NOT_AVAILABLE;
  return static_cast<ARWorldMappingState>(state);
}

ARAlignState ARFrameAdapter::GetAlignState() {
  int32_t state = static_cast<int32_t>(ARAlignState::NONE);
  TrevaneBindings::Get().VxArFrame_getAlignState(m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(),
                                                 &state);
  // Two different fallbacks apply: if the engine writes nothing, the seed NONE passes through,
  // while a value outside the legal range becomes FAILED.
  if (!ValueLegalityChecker::CheckInt("GetAlignState", state, AdapterConstants::Enum_ARAlignState_MinIntValue,
                                      AdapterConstants::Enum_ARAlignState_MaxIntValue))
    return ARAlignState::FAILED;
  return static_cast<ARAlignState>(state);
}

void ARFrameAdapter::GetUpdatedAnchors(std::vector<std::shared_ptr<ARAnchor>>& anchors) {
  ARAnchorAdapter& adapter = m_ndkSession.AnchorAdapter();
  VxArAnchorList* list = adapter.CreateList();
  // Registered right after the list is created, so the list is destroyed on every way out,
  // including an exception from the engine call or from the factory.
  ScopedRelease destroy("anchor list", [&adapter, list] { adapter.DestroyList(list); });
  TrevaneBindings::Get().VxArFrame_getUpdatedAnchors(m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(),
                                                     list);
  const int32_t size = adapter.GetListSize(list);
  // Cleared only after the engine calls above; if one of them raises, the caller's vector keeps
  // its former contents.
  anchors.clear();
  for (int32_t i = 0; i < size; ++i) {
    VxArAnchor* handle = adapter.AcquireListItem(list, i);
    // With false the factory yields only wrappers the anchor cache already holds and null for
    // others. The result can therefore be shorter than `size`: three listed anchors, one of them
    // not cached, give two entries.
    if (auto anchor = m_ndkSession.AnchorManager().ARAnchorFactory(handle, false))
      anchors.push_back(std::move(anchor));
  }
}

// --- trackables and hit results ---

namespace {

// The engine's code for hits the SDK has no result kind for; dropped like Invalid.
constexpr int32_t kTrackableUnlisted = 0x41520105;

// Destroys a native hit-result list when the scope ends.
auto DestroyHitList(VxArHitResultList* list) {
  // Destroys nothing itself: it returns the action for a ScopedRelease to run later. The pointer
  // is captured by value because the parameter is gone by then, and a null list is skipped.
  return [list] {
    if (list != nullptr) ARHitResultAdapter::DestroyList(list);
  };
}

}  // namespace

// Turns each native hit into a result object of the matching kind, appending to `out` without
// clearing it, which is left to HitTest and HitTestArea. An exception part-way leaves the hits
// converted so far in `out`.
void ARFrameAdapter::CollectHitResults(const VxArHitResultList* hits,
                                       std::vector<std::unique_ptr<ARHitResult>>& out) {
  ARHitResultAdapter& adapter = m_ndkSession.HitResultAdapter();
  ARTrackbaleAdapter& trackables = m_ndkSession.TrackableAdapter();
  const int32_t size = adapter.GetListSize(hits);
  for (int32_t i = 0; i < size; ++i) {
    // The native hit result is this loop's until a result object owns it.
    VxArHitResult* hit = adapter.AcquireListItem(hits, i);
    // Guards the hit from here on: a dropped kind, a failed point cloud acquisition or a throwing
    // constructor all end with the native hit destroyed.
    ScopedRelease destroyHit("hit result", [hit] {
      if (hit != nullptr) ARHitResultAdapter::Destroy(hit);
    });
    // Starting from Invalid sends a hit without a trackable to the dropping case of the switch
    // below.
    int32_t type = platform::native::kTrackableInvalid;
    if (VxArTrackable* trackable = adapter.GetTrackbaleHandle(hit)) {
      // The reference only serves to read the kind; it goes back before anything else can fail.
      ScopedRelease releaseTrackable("hit trackable",
                                     [trackable] { ARTrackbaleAdapter::Release(trackable); });
      type = trackables.GetType(trackable);
    }
    std::unique_ptr<ARHitResult> result;
    switch (type) {
      case platform::native::kTrackablePlane:
        // shared_from_this needs the session to be owned by a shared_ptr already; the adapter
        // itself holds only a plain reference to it.
        result = std::make_unique<ARPlaneHitResult>(hit, m_ndkSession.shared_from_this());
        break;
      case platform::native::kTrackablePoint: {
        // Goes through the public ARFrame call, so its session gate and typed errors apply here
        // too, and an exception ends the whole hit test. It runs once per point hit: three point
        // hits make three acquisitions.
        std::shared_ptr<ARPointCloud> cloud = ARFrame::AcquirePointCloud();
        result =
            std::make_unique<ARPointCloudHitResult>(hit, m_ndkSession.shared_from_this(), std::move(cloud));
        break;
      }
      case platform::native::kTrackableInvalid:
      case kTrackableUnlisted:
        break;  // `destroyHit` destroys the native hit result
      default:
        result = std::make_unique<ARHitResult>(hit, m_ndkSession.shared_from_this());
        break;
    }
    if (result) {
      // Dismissed before push_back on purpose: if the vector fails to grow, `result` still owns
      // the hit and frees it once, whereas a guard still armed would free it a second time.
      destroyHit.Dismiss();  // the result object owns the native hit result now
      out.push_back(std::move(result));
    }
  }
}

// Clears the list first, so a failure while creating or filling the native list leaves it empty.
// The status of the hit test is not read; whatever the native list then holds is converted.
void ARFrameAdapter::HitTest(float x, float y, std::vector<std::unique_ptr<ARHitResult>>& list) {
  list.clear();
  VxArHitResultList* hits = m_ndkSession.HitResultAdapter().CreateList();
  ScopedRelease destroy("hit-result list", DestroyHitList(hits));
  TrevaneBindings::Get().VxArFrame_hitTest(m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(), x, y,
                                           hits);
  CollectHitResults(hits, list);
}

void ARFrameAdapter::HitTestArea(const std::vector<float>& points,
                                 std::vector<std::unique_ptr<ARHitResult>>& list) {
  list.clear();
  // Checked before any native list is created, so an empty area costs no engine call.
  if (points.empty()) {
    ARDebug::LogError("HitTestArea inPoints is empty");
    return;
  }
  const std::vector<float> input = points;  // the engine reads its own copy
  VxArHitResultList* hits = m_ndkSession.HitResultAdapter().CreateList();
  ScopedRelease destroy("hit-result list", DestroyHitList(hits));
  // The size passed is the number of floats, not of points: a triangle is sent as 6.
  const int32_t status =
      TrevaneBindings::Get().VxArFrame_hitTestArea(m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(),
                                                   input.data(), static_cast<int32_t>(input.size()), hits);
  // The early return skips the conversion, and `destroy` still frees the native list.
  if (status != 0) {
    ARDebug::LogError("HitTestArea status is error:{0}", status);
    return;
  }
  CollectHitResults(hits, list);
}

void ARFrameAdapter::GetUpdatedTrackables(std::vector<std::shared_ptr<ARTrackable>>& list) {
  ARTrackbaleAdapter& adapter = m_ndkSession.TrackableAdapter();
  VxArTrackableList* trackables = adapter.CreateList();
  ScopedRelease destroy("trackable list", [trackables] { ARTrackbaleAdapter::DestroyList(trackables); });
  // Asks for the base kind so that planes, points and the other kinds all come back in one list.
  TrevaneBindings::Get().VxArFrame_getUpdatedTrackables(
      m_ndkSession.SessionHandle(), m_ndkSession.FrameHandle(), platform::native::kTrackableBase, trackables);
  const int32_t size = adapter.GetListSize(trackables);
  list.clear();
  // As with the anchors, false restricts the factory to wrappers already cached; a null answer is
  // skipped, so `list` holds no null entries.
  for (int32_t i = 0; i < size; ++i)
    if (auto trackable =
            m_ndkSession.TrackableManager().ARTrackableFactory(adapter.AcquireListItem(trackables, i), false))
      list.push_back(std::move(trackable));
}

// --- end of trackables and hit results ---

}  // namespace OrvaneARInternal
