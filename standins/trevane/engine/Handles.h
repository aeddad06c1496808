// Definitions of the engine's opaque handle types as the stand-in implements them, and the ledger
// families they are counted under. Each handle is created with new, registered in the ledger with the
// session it belongs to, and checked against it by every call that receives it: a stale, unknown or
// doubly released handle, and a session argument that is none, not live or not the handle's own, is
// refused and counted as a caller fault (VxStandin_GetCallerFaults).
#pragma once

#include <memory>
#include <source_location>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"
#include "standins/trevane/engine/ConfigValues.h"
#include "standins/trevane/engine/EngineState.h"
#include "standins/trevane/engine/FrameData.h"
#include "standins/trevane/engine/NdkObjects.h"
#include "standins/trevane/scenario/ImageDatabaseFormat.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standin::trevane {
class StandinSession;

inline constexpr const char* kFamilySession = "Session";
inline constexpr const char* kFamilyConfig = "Config";
inline constexpr const char* kFamilyCameraConfig = "CameraConfig";
inline constexpr const char* kFamilyFrame = "Frame";
inline constexpr const char* kFamilyCamera = "Camera";
inline constexpr const char* kFamilyIntrinsics = "CameraIntrinsics";
inline constexpr const char* kFamilyPose = "Pose";
inline constexpr const char* kFamilyImage = "Image";
inline constexpr const char* kFamilyImageMetadata = "ImageMetadata";
inline constexpr const char* kFamilyPointCloud = "PointCloud";
inline constexpr const char* kFamilyLightEstimate = "LightEstimate";
inline constexpr const char* kFamilySceneMesh = "SceneMesh";
inline constexpr const char* kFamilyImageDatabase = "AugmentedImageDatabase";
inline constexpr const char* kFamilyFaceGeometry = "FaceGeometry";
inline constexpr const char* kFamilyFaceBlendShapes = "FaceBlendShapes";
inline constexpr const char* kFamilyAnchor = "Anchor";
inline constexpr const char* kFamilyAnchorList = "AnchorList";
inline constexpr const char* kFamilyTrackable = "Trackable";
inline constexpr const char* kFamilyTrackableList = "TrackableList";
inline constexpr const char* kFamilyHitResult = "HitResult";
inline constexpr const char* kFamilyHitResultList = "HitResultList";

// The call a check is made for: the engine function that received the handle.
using Where = std::source_location;

// Creates a handle that belongs to the session handle `owner` (nullptr: to none) and records it.
template <class T, class... A>
T* NewHandle(const char* family, const VxArSession* owner, A&&... args) {
  T* handle = new T{std::forward<A>(args)...};
  EngineState::Get().ledger().Add(family, handle, owner);
  return handle;
}

// Ends a live handle: its contents are destroyed and its storage is kept out of reuse until the ledger is
// purged. A stale or foreign pointer is left alone and counted as a caller fault; true when it was live.
template <class T>
bool DeleteHandle(const char* family, T* handle, const Where& where = Where::current()) {
  HandleLedger& ledger = EngineState::Get().ledger();
  if (!ledger.Release(family, handle, where.function_name())) return false;
  handle->~T();
  ledger.Retire(handle);
  return true;
}

// Ends a live handle of a session's world as its session goes; a caller's later release is stale.
template <class T>
void EndHandle(const char* family, T* handle) {
  HandleLedger& ledger = EngineState::Get().ledger();
  if (!ledger.Release(family, handle, "VxArSession_destroy", true)) return;
  handle->~T();
  ledger.Retire(handle);
}

// Counts a handle of a destroyed session's world that its caller still held.
void CountHeldPastSession(const char* family, const void* handle);

// The handle when it is live, else nullptr; a stale or unknown one (not a null one) is a caller fault.
template <class T>
T* Live(const char* family, T* handle, const Where& where = Where::current()) {
  return EngineState::Get().ledger().Check(family, handle, where.function_name()) == HandleLedger::State::Live
             ? handle
             : nullptr;
}

// The handle when it is live and belongs to the live session `session` (or to none), else nullptr; each
// failure of a handle that is not null is a caller fault.
template <class T>
T* Owned(const char* family, T* handle, const VxArSession* session, const Where& where = Where::current()) {
  return EngineState::Get().ledger().CheckOwned(family, handle, session, where.function_name()) ? handle
                                                                                                : nullptr;
}

// Whether a handle the engine itself keeps is still live (never a fault).
inline bool IsLive(const char* family, const void* handle) {
  return EngineState::Get().ledger().Contains(family, handle);
}

// The live session a call names, else nullptr (a caller fault: none, destroyed or never handed out).
StandinSession* SessionArg(const VxArSession* session, const Where& where = Where::current());
// The same check where the call has no use for the session itself.
bool CheckSessionArg(const VxArSession* session, const Where& where = Where::current());

}  // namespace standin::trevane

struct VxArSession {
  std::shared_ptr<standin::trevane::StandinSession> impl;
};
struct VxArConfig {
  standin::trevane::ConfigValues values;
};
struct VxArCameraConfig {
  int32_t imageWidth = 640, imageHeight = 480;
  int32_t textureWidth = standin::trevane::kCameraTextureWidth;
  int32_t textureHeight = standin::trevane::kCameraTextureHeight;
};
struct VxArFrame {
  std::shared_ptr<const standin::trevane::FrameData> data;  // none until produced
};
struct VxArCamera {
  std::shared_ptr<const standin::trevane::FrameData> data;
};
struct VxArCameraIntrinsics {
  float fx = 0, fy = 0, cx = 0, cy = 0;
  int32_t width = 0, height = 0;
  float distortion[5] = {0, 0, 0, 0, 0};
};
struct VxArPose {
  platform::native::NDKPoseData raw{0, 0, 0, 1, 0, 0, 0};
};
struct VxArLightEstimate {
  int32_t state = 0;
  float intensity = 0;
};
struct VxArPointCloud {
  std::vector<float> xyzc;  // x, y, z (SLAM frame, metres), confidence (0..1) per point
  int64_t timestampNs = 0;
};
struct VxArImage : AImage {
  using AImage::AImage;
};
struct VxArImageMetadata : ACameraMetadata {
  using ACameraMetadata::ACameraMetadata;
};
struct VxArSceneMesh {
  std::vector<float> vertices;   // x, y, z per vertex (SLAM frame, metres)
  std::vector<float> normals;    // x, y, z per vertex (unit)
  std::vector<int32_t> indices;  // three per triangle, counter-clockwise seen from the front
};
struct VxArAugmentedImageDatabase {
  std::vector<standin::trevane::ImageDatabaseEntry> entries;  // in database order (index 0 first)
};
