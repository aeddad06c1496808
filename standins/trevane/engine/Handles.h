// Definitions of the engine's opaque handle types as the stand-in implements them, and the ledger
// families they are counted under. Each handle is created with new, registered in the ledger, and
// checked against it by every call that receives it.
#pragma once

#include <memory>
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

// Creates a handle and records it.
template <class T, class... A>
T* NewHandle(const char* family, A&&... args) {
  T* handle = new T{std::forward<A>(args)...};
  EngineState::Get().ledger().Add(family, handle);
  return handle;
}

// Removes and deletes a live handle; a stale or foreign pointer is left alone.
template <class T>
void DeleteHandle(const char* family, T* handle) {
  if (handle != nullptr && EngineState::Get().ledger().Remove(family, handle)) delete handle;
}

// The handle when it is live, else nullptr.
template <class T>
T* Live(const char* family, T* handle) {
  return EngineState::Get().ledger().Contains(family, handle) ? handle : nullptr;
}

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
