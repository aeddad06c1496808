// The calls of the tracking engine that a running session needs answered with something: handles for what
// is created or acquired, a tracking camera with a fixed pose, frames with growing time stamps. Each answers
// at once, so that a benchmark of the SDK against this library times the SDK's own work.
#include <cstdint>

#include "platform/native/abi/TrevanePrototypes.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

// Distinct addresses for the handles of each family; the SDK only passes them back.
char session, config, frame, camera, pose, cameraConfig, trackableList, anchorList, intrinsics;

template <class T>
T* Handle(char& token) {
  return reinterpret_cast<T*>(&token);
}

std::int64_t timestamp = 0;  // ns of the last update

}  // namespace

extern "C" {

__attribute__((visibility("default"))) VxArStatus VxArSession_create(void*, void*, VxArSession** out) {
  *out = Handle<VxArSession>(session);
  return 0;
}
__attribute__((visibility("default"))) void VxArConfig_create(const VxArSession*, VxArConfig** out) {
  *out = Handle<VxArConfig>(config);
}
__attribute__((visibility("default"))) void VxArFrame_create(const VxArSession*, VxArFrame** out) {
  *out = Handle<VxArFrame>(frame);
}
__attribute__((visibility("default"))) VxArStatus VxArSession_update(VxArSession*, VxArFrame*) {
  timestamp += 33333333;
  return 0;
}
__attribute__((visibility("default"))) void VxArFrame_getTimestamp(const VxArSession*, const VxArFrame*,
                                                                   int64_t* out) {
  *out = timestamp;
}
__attribute__((visibility("default"))) void VxArFrame_acquireCamera(const VxArSession*, const VxArFrame*,
                                                                    VxArCamera** out) {
  *out = Handle<VxArCamera>(camera);
}
__attribute__((visibility("default"))) void VxArCamera_getTrackingState(const VxArSession*, const VxArCamera*,
                                                                        int32_t* out) {
  *out = 0;  // tracking
}
__attribute__((visibility("default"))) void VxArPose_create(const VxArSession*,
                                                            const platform::native::NDKPoseData*,
                                                            VxArPose** out) {
  *out = Handle<VxArPose>(pose);
}
__attribute__((visibility("default"))) void VxArPose_getPoseRaw(const VxArSession*, const VxArPose*,
                                                                platform::native::NDKPoseData* out) {
  *out = {0.0f, 0.3826834f, 0.0f, 0.9238795f, 1.5f, 1.6f, -4.0f};
}
__attribute__((visibility("default"))) void VxArCameraConfig_create(const VxArSession*,
                                                                    VxArCameraConfig** out) {
  *out = Handle<VxArCameraConfig>(cameraConfig);
}
__attribute__((visibility("default"))) void VxArTrackableList_create(const VxArSession*,
                                                                     VxArTrackableList** out) {
  *out = Handle<VxArTrackableList>(trackableList);
}
__attribute__((visibility("default"))) void VxArAnchorList_create(const VxArSession*, VxArAnchorList** out) {
  *out = Handle<VxArAnchorList>(anchorList);
}
__attribute__((visibility("default"))) void VxArCameraIntrinsics_create(const VxArSession*,
                                                                        VxArCameraIntrinsics** out) {
  *out = Handle<VxArCameraIntrinsics>(intrinsics);
}

}  // extern "C"
