// The engine's C functions the stand-in provides: session, config, camera config, frame, camera,
// intrinsics, pose, point cloud, light estimate, image and image metadata, availability, install
// and engine selection (scene meshes, the video source, anchors, trackables with hit tests, and the
// trackable kinds have files of their own). The frame's segmentation mask is not provided: calling it fails
// by name in the loader. Every handle argument is checked against the ledger, and every session argument
// against the live sessions and the session the handle belongs to: a call with a stale, unknown or foreign
// handle or session changes nothing and is counted as a caller fault.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/engine/CallerTime.h"
#include "standins/trevane/engine/DisplayMap.h"
#include "standins/trevane/engine/Handles.h"
#include "standins/trevane/engine/PluginBridge.h"
#include "standins/trevane/engine/StandinSession.h"
#include "standins/trevane/engine/TrackableWorld.h"

using namespace platform::native;
using namespace standin::trevane;

namespace {

// The frame data of a frame handle of the session.
std::shared_ptr<const FrameData> FrameOf(const VxArSession* session, const VxArFrame* frame,
                                         const Where& where = Where::current()) {
  // Null has two causes: the handle was refused, or the frame is live but no VxArSession_update
  // has filled it yet. The default `where` is evaluated at the call, so a fault carries the name
  // of the API function and not of this helper.
  auto* live = Owned(kFamilyFrame, const_cast<VxArFrame*>(frame), session, where);
  return live != nullptr ? live->data : nullptr;
}

// A camera handle gets its data when it is acquired, so it keeps describing that frame even after
// the frame handle is updated again.
std::shared_ptr<const FrameData> CameraOf(const VxArSession* session, const VxArCamera* camera,
                                          const Where& where = Where::current()) {
  auto* live = Owned(kFamilyCamera, const_cast<VxArCamera*>(camera), session, where);
  return live != nullptr ? live->data : nullptr;
}

// A handle the caller passes in with its session (const or not).
template <class T>
T* Arg(const char* family, const T* handle, const VxArSession* session,
       const Where& where = Where::current()) {
  // Constness is removed just for the lookup; the getters below still read through their own const
  // pointer. Null means that the handle was refused.
  return Owned(family, const_cast<T*>(handle), session, where);
}

// The record holds the rotation first, as x, y, z, w, and then the translation, all narrowed to
// float.
NDKPoseData ToRecord(const Rigid& pose) {
  return {static_cast<float>(pose.q.x), static_cast<float>(pose.q.y), static_cast<float>(pose.q.z),
          static_cast<float>(pose.q.w), static_cast<float>(pose.t.x), static_cast<float>(pose.t.y),
          static_cast<float>(pose.t.z)};
}

// Column-major 4x4 of a rigid transform.
void ToMatrix(const Rigid& pose, float* m) {
  // The rotated unit axes are the first three columns; the translation lands in elements 12 to 14.
  const Vec3 x = pose.q.Rotate({1, 0, 0}), y = pose.q.Rotate({0, 1, 0}), z = pose.q.Rotate({0, 0, 1});
  const float values[16] = {
      float(x.x), float(x.y), float(x.z), 0, float(y.x),      float(y.y),      float(y.z),      0,
      float(z.x), float(z.y), float(z.z), 0, float(pose.t.x), float(pose.t.y), float(pose.t.z), 1};
  std::memcpy(m, values, sizeof values);
}

// The display-oriented camera pose: the upright camera (the sensor's turned as the display turns its
// picture), or, for an engine that does not turn it, the sensor's own.
const Rigid& DisplayPose(const FrameData& frame) {
  // The reference points into the frame data, so the caller must hold its shared pointer while
  // using the result.
  return frame.scenario->displayPoseFollowsRotation ? frame.slamPose : frame.sensorSlamPose;
}

// Returns from the enclosing function with the injected status. It stands first in each function
// that uses it, so an injected failure comes before argument checks and before outputs are
// touched. It needs a function that returns a status.
#define VX_INJECTED(name) \
  if (auto injected = EngineState::Get().TakeInjected(name)) return *injected

// T is deduced from both arguments, so pointer and value must agree exactly; this is why callers
// cast a size to int32_t or a derived handle to its base pointer. A null target is skipped, which
// makes single outputs optional.
template <class T>
void Out(T* target, T value) {
  if (target != nullptr) *target = value;
}

}  // namespace

namespace standin::trevane {

// Null means that the ledger refused the session. Callers with a status turn that into
// VXAR_ERROR_INVALID_ARGUMENT; the void ones simply do nothing.
StandinSession* SessionArg(const VxArSession* session, const Where& where) {
  if (!EngineState::Get().ledger().CheckSession(session, nullptr, where.function_name())) return nullptr;
  return session->impl.get();
}

// The same check for callers that need the session to be valid but do not use its implementation,
// mainly the create functions.
bool CheckSessionArg(const VxArSession* session, const Where& where) {
  return EngineState::Get().ledger().CheckSession(session, nullptr, where.function_name());
}

// Used for what a caller still holds when its session is destroyed. The text names the handle's
// family and address and is cut at 159 characters.
void CountHeldPastSession(const char* family, const void* handle) {
  char text[160];
  std::snprintf(text, sizeof text, "VxArSession_destroy: %s %p was still held", family, handle);
  EngineState::Get().ledger().Count(HandleLedger::Fault::HeldPastSession, text);
}

}  // namespace standin::trevane

extern "C" {

// ---- Session ----------------------------------------------------------------------------------------

VxArStatus VxArSession_create(void* env, void* activity, VxArSession** outSession) {
  VX_INJECTED("VxArSession_create");
  // The output is set to null right after this check, so the failures below leave the caller with
  // null and not with an old pointer.
  if (outSession == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outSession = nullptr;
  if (env == nullptr || activity == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  EngineState& engine = EngineState::Get();
  // Compatibility is tested before installation: a device without this engine's bit reports "not
  // compatible" even when nothing is installed either.
  if ((engine.CheckAllAvailableEngines() & kEngineOrvaneTrevane) == 0)
    return VXAR_UNAVAILABLE_DEVICE_NOT_COMPATIBLE;
  // Past this point the session is built with the scenario the engine holds at this moment.
  if (!engine.IsInstalled()) return VXAR_UNAVAILABLE_AREXECUTOR_NOT_INSTALLED;
  *outSession =
      NewHandle<VxArSession>(kFamilySession, nullptr, std::make_shared<StandinSession>(engine.scenario()));
  return VXAR_SUCCESS;
}

void VxArSession_destroy(VxArSession* session) {
  // Liveness is checked before anything else because the steps below read session->impl, which
  // must not be touched through a stale pointer.
  if (!IsLive(kFamilySession, session)) {
    DeleteHandle(kFamilySession, session);  // refused and counted, unless none
    return;
  }
  // The engine lets go of the session while its implementation still exists. The handle owns that
  // implementation, so it is deleted last, after the world is cleared and the session shut down.
  EngineState::Get().ForgetSession(session->impl.get());
  // Everything of the session's world ends with it; what its caller still holds is a caller fault.
  ForgetSessionTrackables(session);
  ForgetSessionAnchors(session);
  session->impl->Shutdown();
  DeleteHandle(kFamilySession, session);
}

VxArStatus VxArSession_configure(VxArSession* session, VxArConfig* config) {
  VX_INJECTED("VxArSession_configure");
  StandinSession* s = SessionArg(session);
  // The config must belong to this same session. Just its values are passed on, so setters called
  // on the config take effect with the next configure.
  if (s == nullptr || Owned(kFamilyConfig, config, session) == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  return s->Configure(config->values);
}

VxArStatus VxArSession_resume(VxArSession* session) {
  VX_INJECTED("VxArSession_resume");
  StandinSession* s = SessionArg(session);
  return s != nullptr ? s->Resume() : VXAR_ERROR_INVALID_ARGUMENT;
}

VxArStatus VxArSession_pause(VxArSession* session) {
  VX_INJECTED("VxArSession_pause");
  StandinSession* s = SessionArg(session);
  return s != nullptr ? s->Pause() : VXAR_ERROR_INVALID_ARGUMENT;
}

void VxArSession_stop(VxArSession* session) {
  // A void function has no status to return: a refused session shows up in the caller fault count
  // alone.
  if (StandinSession* s = SessionArg(session)) s->Stop();
}

VxArStatus VxArSession_update(VxArSession* session, VxArFrame* outFrame) {
  VX_INJECTED("VxArSession_update");
  StandinSession* s = SessionArg(session);
  // The frame handle is checked before a frame is produced, so a wrong one does not move the
  // session on.
  if (s == nullptr || Owned(kFamilyFrame, outFrame, session) == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  // Counts the rest of this function, including any wait inside ProduceFrame(), to the calling
  // thread.
  const CallerTime::Scope engineWork;
  const int32_t status = s->ProduceFrame();
  // Assigned whatever the status is: after a failed update the handle holds the session's last
  // frame, so the status has to be checked to know whether it is a new one.
  outFrame->data = s->lastFrame(nullptr);
  return status;
}

void VxArSession_setCameraTextureName(VxArSession* session, uint32_t textureId) {
  // Like the other void setters, it leaves the session unchanged when the ledger refuses the
  // handle.
  if (StandinSession* s = SessionArg(session)) s->SetCameraTextureName(textureId);
}

void VxArSession_setDisplayGeometry(VxArSession* session, int32_t rotation, int32_t width, int32_t height) {
  if (StandinSession* s = SessionArg(session)) s->SetDisplayGeometry(rotation, width, height);
}

VxArStatus VxArSession_setNotifyDataCallback(VxArSession* session, VxArNotifyDataCallback callback) {
  VX_INJECTED("VxArSession_setNotifyDataCallback");
  StandinSession* s = SessionArg(session);
  // Checked here because the setter itself returns nothing that could report a refused session.
  if (s == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  s->SetNotifyCallback(callback);
  return VXAR_SUCCESS;
}

VxArStatus VxArSession_getSaveLimit(const VxArSession* session, int64_t* outLimit) {
  VX_INJECTED("VxArSession_getSaveLimit");
  // The limit is the same for every session: 1 << 20 = 1048576 bytes.
  if (SessionArg(session) == nullptr || outLimit == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outLimit = 1 << 20;
  return VXAR_SUCCESS;
}

VxArStatus VxArSession_save(VxArSession* session, uint8_t* buffer, int64_t capacity, int64_t* outLength) {
  VX_INJECTED("VxArSession_save");
  StandinSession* s = SessionArg(session);
  // Buffer, capacity and output pointer go to Save() as they come; this function checks the
  // session alone.
  return s != nullptr ? s->Save(buffer, capacity, outLength) : VXAR_ERROR_INVALID_ARGUMENT;
}

VxArStatus VxArSession_load(VxArSession* session, const uint8_t* buffer, int64_t size) {
  VX_INJECTED("VxArSession_load");
  StandinSession* s = SessionArg(session);
  return s != nullptr ? s->Load(buffer, size) : VXAR_ERROR_INVALID_ARGUMENT;
}

VxArStatus VxArSession_loadEntityModel(VxArSession* session, int32_t type, int64_t length,
                                       const uint8_t* data) {
  VX_INJECTED("VxArSession_loadEntityModel");
  StandinSession* s = SessionArg(session);
  // Mind the order: the C function takes the length before the data, LoadEntity() the data before
  // the length.
  return s != nullptr ? s->LoadEntity(type, data, length) : VXAR_ERROR_INVALID_ARGUMENT;
}

VxArStatus VxArSession_getCameraConfig(const VxArSession* session, VxArCameraConfig* outConfig) {
  VX_INJECTED("VxArSession_getCameraConfig");
  // Once both handles pass, the config is overwritten with its type's default values; what the
  // session was configured with plays no part.
  if (SessionArg(session) == nullptr || Owned(kFamilyCameraConfig, outConfig, session) == nullptr)
    return VXAR_ERROR_INVALID_ARGUMENT;
  *outConfig = VxArCameraConfig{};
  return VXAR_SUCCESS;
}

void VxArSession_getSupportedSemanticMode(const VxArSession* session, int32_t* outMode) {
  plugin::SupportedSemanticMode(session, outMode);
}

// ---- Config -----------------------------------------------------------------------------------------

void VxArConfig_create(const VxArSession* session, VxArConfig** outConfig) {
  // With a refused session the output becomes null, so the caller does not keep an old config. The
  // other create functions follow the same pattern.
  if (outConfig == nullptr) return;
  *outConfig = CheckSessionArg(session) ? NewHandle<VxArConfig>(kFamilyConfig, session) : nullptr;
}

void VxArConfig_destroy(VxArConfig* config) {
  DeleteHandle(kFamilyConfig, config);
}

// Makes the setter and getter of one field. With a refused handle the setter changes nothing and
// the getter leaves *outValue as it was, so a caller should initialise it.
#define VX_CONFIG_ITEM(Item, type, field)                                                           \
  void VxArConfig_set##Item(const VxArSession* session, VxArConfig* config, type value) {           \
    if (Arg(kFamilyConfig, config, session) != nullptr) config->values.field = value;               \
  }                                                                                                 \
  void VxArConfig_get##Item(const VxArSession* session, const VxArConfig* config, type* outValue) { \
    if (Arg(kFamilyConfig, config, session) != nullptr) Out(outValue, config->values.field);        \
  }

// This line, for example, defines VxArConfig_setArType and VxArConfig_getArType over
// values.arType. The type must match the field's type exactly, as Out() deduces it from both
// sides.
VX_CONFIG_ITEM(ArType, int32_t, arType)
VX_CONFIG_ITEM(CameraLensFacing, int32_t, cameraLensFacing)
VX_CONFIG_ITEM(LightEstimationMode, int32_t, lightEstimationMode)
VX_CONFIG_ITEM(PlaneFindingMode, int32_t, planeFindingMode)
VX_CONFIG_ITEM(UpdateMode, int32_t, updateMode)
VX_CONFIG_ITEM(ImageInputMode, int32_t, imageInputMode)
VX_CONFIG_ITEM(PowerMode, int32_t, powerMode)
VX_CONFIG_ITEM(FocusMode, int32_t, focusMode)
VX_CONFIG_ITEM(HandFindingMode, int32_t, handFindingMode)
VX_CONFIG_ITEM(EnableItem, uint64_t, enableItem)
VX_CONFIG_ITEM(SemanticMode, int32_t, semanticMode)
#undef VX_CONFIG_ITEM

void VxArConfig_setAugmentedImageDatabase(const VxArSession* session, VxArConfig* config,
                                          const VxArAugmentedImageDatabase* database) {
  if (Arg(kFamilyConfig, config, session) == nullptr) return;
  // Null is accepted and clears the database. Any other pointer must be a live database of this
  // session, otherwise the config keeps the one it had.
  if (database != nullptr && Arg(kFamilyImageDatabase, database, session) == nullptr) return;
  // The config stores the pointer and does not own the database.
  config->values.augmentedImageDatabase = database;
}

void VxArConfig_getAugmentedImageDatabase(const VxArSession* session, const VxArConfig* config,
                                          VxArAugmentedImageDatabase** outDatabase) {
  // The cast drops the const the config stores it with, as the output type has none.
  if (Arg(kFamilyConfig, config, session) != nullptr)
    Out(outDatabase, const_cast<VxArAugmentedImageDatabase*>(config->values.augmentedImageDatabase));
}

// ---- CameraConfig -----------------------------------------------------------------------------------

void VxArCameraConfig_create(const VxArSession* session, VxArCameraConfig** outConfig) {
  if (outConfig == nullptr) return;
  *outConfig = CheckSessionArg(session) ? NewHandle<VxArCameraConfig>(kFamilyCameraConfig, session) : nullptr;
}

void VxArCameraConfig_destroy(VxArCameraConfig* config) {
  DeleteHandle(kFamilyCameraConfig, config);
}

void VxArCameraConfig_getImageDimensions(const VxArSession* session, const VxArCameraConfig* config,
                                         int32_t* outWidth, int32_t* outHeight) {
  // Both outputs stay untouched when the handle is refused; either may be null when it is not.
  if (Arg(kFamilyCameraConfig, config, session) == nullptr) return;
  Out(outWidth, config->imageWidth);
  Out(outHeight, config->imageHeight);
}

void VxArCameraConfig_getTextureDimensions(const VxArSession* session, const VxArCameraConfig* config,
                                           int32_t* outWidth, int32_t* outHeight) {
  if (Arg(kFamilyCameraConfig, config, session) == nullptr) return;
  Out(outWidth, config->textureWidth);
  Out(outHeight, config->textureHeight);
}

// ---- Frame ------------------------------------------------------------------------------------------

void VxArFrame_create(const VxArSession* session, VxArFrame** outFrame) {
  // The new frame has no data. Until VxArSession_update fills it, its getters write nothing and
  // its acquire functions report "not yet available".
  if (outFrame == nullptr) return;
  *outFrame = CheckSessionArg(session) ? NewHandle<VxArFrame>(kFamilyFrame, session) : nullptr;
}

void VxArFrame_destroy(VxArFrame* frame) {
  DeleteHandle(kFamilyFrame, frame);
}

void VxArFrame_getDisplayGeometryChanged(const VxArSession* session, const VxArFrame* frame,
                                         int32_t* outChanged) {
  // Nothing is written for a frame that was never updated, which is not the same as an answer of
  // 0.
  if (auto data = FrameOf(session, frame)) Out(outChanged, data->displayGeometryChanged ? 1 : 0);
}

void VxArFrame_getTimestamp(const VxArSession* session, const VxArFrame* frame, int64_t* outTimestampNs) {
  if (auto data = FrameOf(session, frame)) Out(outTimestampNs, data->timestampNs);
}

void VxArFrame_transformDisplayUvCoords(const VxArSession* session, const VxArFrame* frame, int32_t count,
                                        const float* inUv, float* outUv) {
  auto data = FrameOf(session, frame);
  // The count is in floats, not in points: four corners are 8.
  if (!data || inUv == nullptr || outUv == nullptr || count < 0) return;
  // Display UV -> camera texture UV: the turned picture covering the display.
  const DisplayMap map = DisplayMap::Of(*data);
  // Steps by pairs, so the last float of an odd count is left alone. On a 1080 x 2160 portrait
  // display (aspect 0.5) the turned picture (0.75) shows two thirds of its width, so display (0,
  // 0) becomes texture (1, 0.167).
  for (int32_t i = 0; i + 1 < count; i += 2) {
    // Each pair is read completely before it is written, so inUv and outUv may be the same array.
    const DisplayMap::Uv t = map.ToTexture({inUv[i], inUv[i + 1]});
    outUv[i] = static_cast<float>(t.u);
    outUv[i + 1] = static_cast<float>(t.v);
  }
}

void VxArFrame_getLightEstimate(const VxArSession* session, const VxArFrame* frame,
                                VxArLightEstimate* outEstimate) {
  auto data = FrameOf(session, frame);
  if (!data || Arg(kFamilyLightEstimate, outEstimate, session) == nullptr) return;
  // Without tracking both fields are still written, as 0, so a reused estimate does not keep
  // values from an earlier frame.
  const bool tracking = data->trackingState == kTrackingStateTracking;
  outEstimate->state = tracking ? 1 : 0;
  outEstimate->intensity = tracking ? data->scenario->lightIntensity : 0.0f;
}

VxArStatus VxArFrame_acquirePointCloud(const VxArSession* session, const VxArFrame* frame,
                                       VxArPointCloud** outPointCloud) {
  VX_INJECTED("VxArFrame_acquirePointCloud");
  // The session is checked on its own first: a bad session is an invalid argument, while a refused
  // or never updated frame gives "not yet available" below.
  if (outPointCloud == nullptr || SessionArg(session) == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outPointCloud = nullptr;
  auto data = FrameOf(session, frame);
  if (!data) return VXAR_ERROR_NOT_YET_AVAILABLE;
  // Created even without tracking: the caller then gets success and an empty cloud with the
  // frame's timestamp, which it must release like any other.
  auto* cloud = NewHandle<VxArPointCloud>(kFamilyPointCloud, session);
  cloud->timestampNs = data->timestampNs;
  if (data->trackingState == kTrackingStateTracking) {
    const TrevaneScenario& sc = *data->scenario;
    // The 640 x 480 size is the one the scenario's intrinsics refer to.
    const SyntheticScene::Camera camera = SensorCamera(*data, 640, 480);
    constexpr double kRange = 40;
    // Read from right to left: a scene point first goes into the frame of the SLAM origin, then
    // the frame's drift is applied. The cloud therefore drifts together with the reported poses.
    const Rigid utmToSlam = data->drift * sc.slamOrigin().Inverse();
    for (const Vec3& p : sc.scene.VisiblePoints(camera, kRange, sc.pointCloudMaxPoints)) {
      const Vec3 s = utmToSlam.Apply(p);
      // Measured between the scene point and the true position, both before the change to SLAM
      // coordinates, so drift does not alter the confidence.
      const double distance = (p - data->utmTruth.t).Norm();
      // Four floats per point: x, y, z and a confidence that falls with distance. A distance of 10
      // gives 1 - 10 / 40 = 0.75; at 38 the formula gives 0.05, which is raised to 0.1.
      cloud->xyzc.insert(cloud->xyzc.end(),
                         {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z),
                          static_cast<float>(std::clamp(1.0 - distance / kRange, 0.1, 1.0))});
    }
  }
  *outPointCloud = cloud;
  return VXAR_SUCCESS;
}

void VxArFrame_acquireCamera(const VxArSession* session, const VxArFrame* frame, VxArCamera** outCamera) {
  if (outCamera == nullptr) return;
  // The camera shares this frame's data. A refused or never updated frame makes the output null,
  // the one sign of failure here.
  auto data = FrameOf(session, frame);
  *outCamera = data ? NewHandle<VxArCamera>(kFamilyCamera, session, data) : nullptr;
}

VxArStatus VxArFrame_acquireImageMetadata(const VxArSession* session, const VxArFrame* frame,
                                          VxArImageMetadata** outMetadata) {
  VX_INJECTED("VxArFrame_acquireImageMetadata");
  if (outMetadata == nullptr || SessionArg(session) == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outMetadata = nullptr;
  auto data = FrameOf(session, frame);
  // The metadata is built from this frame's data, so a frame without data has none to give.
  if (!data) return VXAR_ERROR_NOT_YET_AVAILABLE;
  *outMetadata = NewHandle<VxArImageMetadata>(kFamilyImageMetadata, session, *data);
  return VXAR_SUCCESS;
}

namespace {
// Shared by the three image functions. They pass `where` explicitly because the default would name
// this helper in a fault and not the function the app called.
VxArStatus AcquireImage(const VxArSession* session, const VxArFrame* frame, VxArImage** outImage,
                        AImage::Kind kind, const Where& where) {
  if (outImage == nullptr || SessionArg(session, where) == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outImage = nullptr;
  auto data = FrameOf(session, frame, where);
  if (!data) return VXAR_ERROR_NOT_YET_AVAILABLE;
  // The item bits are those of the frame, so what counts is whether depth was on for this frame,
  // not what a config object holds now. The other two kinds need no bit.
  if (kind == AImage::Kind::Depth && (data->enableItems & kEnableItemDepth) == 0)
    return VXAR_ERROR_NOT_YET_AVAILABLE;
  *outImage = NewHandle<VxArImage>(kFamilyImage, session, kind, data);
  return VXAR_SUCCESS;
}
}  // namespace

VxArStatus VxArFrame_acquireCameraImage(VxArSession* session, VxArFrame* frame, VxArImage** outImage) {
  VX_INJECTED("VxArFrame_acquireCameraImage");
  // The camera image needs nothing but a filled frame.
  return AcquireImage(session, frame, outImage, AImage::Kind::Camera, Where::current());
}

VxArStatus VxArFrame_acquireDepthImage(VxArSession* session, VxArFrame* frame, VxArImage** outImage) {
  VX_INJECTED("VxArFrame_acquireDepthImage");
  return AcquireImage(session, frame, outImage, AImage::Kind::Depth, Where::current());
}

VxArStatus VxArFrame_acquireCameraPreviewImage(VxArSession* session, VxArFrame* frame, VxArImage** outImage) {
  // Injections go by name, so a status injected for the camera image does not affect the preview
  // image.
  VX_INJECTED("VxArFrame_acquireCameraPreviewImage");
  return AcquireImage(session, frame, outImage, AImage::Kind::Preview, Where::current());
}

void VxArFrame_getMappingState(const VxArSession* session, const VxArFrame* frame, int32_t* outState) {
  // Read from the frame's data, so repeated calls between two updates give the same answer.
  if (auto data = FrameOf(session, frame)) Out(outState, data->mappingState);
}

void VxArFrame_getAlignState(const VxArSession* session, const VxArFrame* frame, int32_t* outState) {
  if (auto data = FrameOf(session, frame)) Out(outState, data->alignState);
}

// ---- Camera -----------------------------------------------------------------------------------------

void VxArCamera_getTrackingState(const VxArSession* session, const VxArCamera* camera, int32_t* outState) {
  // The state belongs to the frame the camera was acquired from; a newer one needs a newly
  // acquired camera.
  if (auto data = CameraOf(session, camera)) Out(outState, data->trackingState);
}

void VxArCamera_getPose(const VxArSession* session, const VxArCamera* camera, VxArPose* outPose) {
  auto data = CameraOf(session, camera);
  // The pose object must belong to the same session and is overwritten in place. This is the
  // sensor's pose whatever the display rotation; the display-oriented variant goes through
  // DisplayPose().
  if (data && Arg(kFamilyPose, outPose, session) != nullptr) outPose->raw = ToRecord(data->sensorSlamPose);
}

void VxArCamera_getDisplayOrientedPose(const VxArSession* session, const VxArCamera* camera,
                                       VxArPose* outPose) {
  auto data = CameraOf(session, camera);
  if (data && Arg(kFamilyPose, outPose, session) != nullptr) outPose->raw = ToRecord(DisplayPose(*data));
}

void VxArCamera_getProjectionMatrix(const VxArSession* session, const VxArCamera* camera, float nearPlane,
                                    float farPlane, float* outMatrix16) {
  auto data = CameraOf(session, camera);
  // Written as negated comparisons so that NaN is refused too. Equal planes must not pass, because
  // the projection divides by far - near.
  if (!data || outMatrix16 == nullptr || !(farPlane > nearPlane) || !(nearPlane > 0)) return;
  const TrevaneScenario& sc = *data->scenario;
  // For the camera upright on the display, the one an app draws its content with (the camera pose turned by
  // the display's quarter turns), onto the display as the background shows it; also when the
  // display-oriented pose is the sensor's own.
  const DisplayMap map = DisplayMap::Of(*data);
  // The intrinsics fit the picture size that DisplayMap::Of() assumes. With the principal point in
  // the middle, at (320, 240), the matrix has no off-centre terms.
  map.Projection({sc.fx, sc.fy, sc.cx, sc.cy}, map.UprightTurnDegrees(), nearPlane, farPlane, outMatrix16);
}

void VxArCamera_getViewMatrix(const VxArSession* session, const VxArCamera* camera, float* outMatrix16) {
  auto data = CameraOf(session, camera);
  // The view matrix takes world points into the camera, hence the inverse of the pose. It starts
  // from the same pose that VxArCamera_getDisplayOrientedPose returns, so the two agree.
  if (data && outMatrix16 != nullptr) ToMatrix(DisplayPose(*data).Inverse(), outMatrix16);
}

void VxArCamera_getImageIntrinsics(const VxArSession* session, const VxArCamera* camera,
                                   VxArCameraIntrinsics* outIntrinsics) {
  auto data = CameraOf(session, camera);
  if (!data || Arg(kFamilyIntrinsics, outIntrinsics, session) == nullptr) return;
  const TrevaneScenario& sc = *data->scenario;
  outIntrinsics->fx = static_cast<float>(sc.fx);
  outIntrinsics->fy = static_cast<float>(sc.fy);
  outIntrinsics->cx = static_cast<float>(sc.cx);
  outIntrinsics->cy = static_cast<float>(sc.cy);
  // The size these intrinsics are measured in, not the size of the camera texture; CameraStream
  // scales the same values by kWidth / 640 for its pictures.
  outIntrinsics->width = 640;
  outIntrinsics->height = 480;
  for (int i = 0; i < 5; ++i)
    outIntrinsics->distortion[i] = static_cast<float>(sc.distortion[i]);
}

void VxArCamera_release(VxArCamera* camera) {
  DeleteHandle(kFamilyCamera, camera);
}

// ---- CameraIntrinsics -------------------------------------------------------------------------------

void VxArCameraIntrinsics_create(const VxArSession* session, VxArCameraIntrinsics** outIntrinsics) {
  // The new object keeps its default values until VxArCamera_getImageIntrinsics fills it.
  if (outIntrinsics == nullptr) return;
  *outIntrinsics =
      CheckSessionArg(session) ? NewHandle<VxArCameraIntrinsics>(kFamilyIntrinsics, session) : nullptr;
}

void VxArCameraIntrinsics_getFocalLength(const VxArSession* session, const VxArCameraIntrinsics* k,
                                         float* outFx, float* outFy) {
  if (Arg(kFamilyIntrinsics, k, session) == nullptr) return;
  Out(outFx, k->fx);
  Out(outFy, k->fy);
}

void VxArCameraIntrinsics_getPrincipalPoint(const VxArSession* session, const VxArCameraIntrinsics* k,
                                            float* outCx, float* outCy) {
  if (Arg(kFamilyIntrinsics, k, session) == nullptr) return;
  Out(outCx, k->cx);
  Out(outCy, k->cy);
}

void VxArCameraIntrinsics_getImageDimensions(const VxArSession* session, const VxArCameraIntrinsics* k,
                                             int32_t* outWidth, int32_t* outHeight) {
  if (Arg(kFamilyIntrinsics, k, session) == nullptr) return;
  Out(outWidth, k->width);
  Out(outHeight, k->height);
}

void VxArCameraIntrinsics_getDistortion(const VxArSession* session, const VxArCameraIntrinsics* k,
                                        float* outDistortion5) {
  if (Arg(kFamilyIntrinsics, k, session) == nullptr || outDistortion5 == nullptr) return;
  // Copies the whole coefficient array, so the caller's buffer needs room for five floats.
  std::memcpy(outDistortion5, k->distortion, sizeof k->distortion);
}

void VxArCameraIntrinsics_destroy(const VxArSession* session, VxArCameraIntrinsics* intrinsics) {
  // A live handle given back with a session that is not its own is refused (and stays live).
  if (IsLive(kFamilyIntrinsics, intrinsics) && Arg(kFamilyIntrinsics, intrinsics, session) == nullptr) return;
  // A stale or unknown pointer gets here as well, so that DeleteHandle can refuse and count it.
  DeleteHandle(kFamilyIntrinsics, intrinsics);
}

// ---- Pose -------------------------------------------------------------------------------------------

void VxArPose_create(const VxArSession* session, const NDKPoseData* raw, VxArPose** outPose) {
  // The output is cleared before the session check, so a refused session leaves null.
  if (outPose == nullptr) return;
  *outPose = nullptr;
  if (!CheckSessionArg(session)) return;
  *outPose = NewHandle<VxArPose>(kFamilyPose, session);
  // Without a raw record the pose keeps its default value.
  if (raw != nullptr) (*outPose)->raw = *raw;
}

void VxArPose_destroy(VxArPose* pose) {
  DeleteHandle(kFamilyPose, pose);
}

void VxArPose_getPoseRaw(const VxArSession* session, const VxArPose* pose, NDKPoseData* outRaw) {
  // The caller gets a copy of the record, which stays usable after the pose is destroyed.
  if (Arg(kFamilyPose, pose, session) != nullptr) Out(outRaw, pose->raw);
}

// ---- PointCloud -------------------------------------------------------------------------------------

void VxArPointCloud_getNumberOfPoints(const VxArSession* session, const VxArPointCloud* cloud,
                                      int32_t* outCount) {
  // The vector holds four floats per point, so 40 floats are 10 points.
  if (Arg(kFamilyPointCloud, cloud, session) != nullptr)
    Out(outCount, static_cast<int32_t>(cloud->xyzc.size() / 4));
}

void VxArPointCloud_getData(const VxArSession* session, const VxArPointCloud* cloud, const float** outXyzc) {
  // The pointer leads into the cloud's own storage and must not be used after
  // VxArPointCloud_release. An empty cloud gives null; the cast gives both branches the type that
  // Out() needs.
  if (Arg(kFamilyPointCloud, cloud, session) != nullptr)
    Out(outXyzc, cloud->xyzc.empty() ? static_cast<const float*>(nullptr) : cloud->xyzc.data());
}

void VxArPointCloud_getTimestamp(const VxArSession* session, const VxArPointCloud* cloud,
                                 int64_t* outTimestampNs) {
  // This is the timestamp of the frame the cloud was acquired from, so the two can be matched.
  if (Arg(kFamilyPointCloud, cloud, session) != nullptr) Out(outTimestampNs, cloud->timestampNs);
}

void VxArPointCloud_release(VxArPointCloud* cloud) {
  DeleteHandle(kFamilyPointCloud, cloud);
}

// ---- LightEstimate ----------------------------------------------------------------------------------

void VxArLightEstimate_create(const VxArSession* session, VxArLightEstimate** outEstimate) {
  // The estimate keeps its defaults until VxArFrame_getLightEstimate fills it.
  if (outEstimate == nullptr) return;
  *outEstimate =
      CheckSessionArg(session) ? NewHandle<VxArLightEstimate>(kFamilyLightEstimate, session) : nullptr;
}

void VxArLightEstimate_destroy(VxArLightEstimate* estimate) {
  DeleteHandle(kFamilyLightEstimate, estimate);
}

void VxArLightEstimate_getState(const VxArSession* session, const VxArLightEstimate* estimate,
                                int32_t* outState) {
  // Read this before the intensity: an intensity of 0 can simply mean that the frame was not
  // tracking.
  if (Arg(kFamilyLightEstimate, estimate, session) != nullptr) Out(outState, estimate->state);
}

void VxArLightEstimate_getPixelIntensity(const VxArSession* session, const VxArLightEstimate* estimate,
                                         float* outIntensity) {
  if (Arg(kFamilyLightEstimate, estimate, session) != nullptr) Out(outIntensity, estimate->intensity);
}

// ---- Image, ImageMetadata ---------------------------------------------------------------------------

void VxArImage_getNdkImage(const VxArImage* image, const AImage** outNdkImage) {
  // There is no session argument, so the handle is checked for being live but not for whose it is.
  // The result is the same object seen as its base type and ends with VxArImage_release.
  if (Live(kFamilyImage, const_cast<VxArImage*>(image)) != nullptr)
    Out(outNdkImage, static_cast<const AImage*>(image));
}

void VxArImage_release(VxArImage* image) {
  DeleteHandle(kFamilyImage, image);
}

void VxArImageMetadata_getNdkCameraMetadata(const VxArSession* session, const VxArImageMetadata* metadata,
                                            const ACameraMetadata** outNdkMetadata) {
  // As with images, this is the handle itself as its base type, not a separate object, so it must
  // not outlive the metadata.
  if (Arg(kFamilyImageMetadata, metadata, session) != nullptr)
    Out(outNdkMetadata, static_cast<const ACameraMetadata*>(metadata));
}

void VxArImageMetadata_release(VxArImageMetadata* metadata) {
  DeleteHandle(kFamilyImageMetadata, metadata);
}

// ---- Availability, install and engine selection -----------------------------------------------------

void VxArApk_checkAvailability(void*, void*, int32_t* outAvailability) {
  // The two unnamed arguments are ignored, and no handle is involved, so nothing here can count as
  // a caller fault.
  Out(outAvailability, EngineState::Get().CheckAvailability());
}

VxArStatus VxArApk_requestInstall(void* env, void* activity, int32_t, int32_t* outInstallStatus) {
  VX_INJECTED("VxArApk_requestInstall");
  // The same two pointers that VxArSession_create requires; they are tested for null and not used
  // further.
  if (env == nullptr || activity == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  return EngineState::Get().RequestInstall(outInstallStatus);
}

int32_t VxTrevanesApk_isTrevaneApkReady(void*, void*) {
  // Asks the same question as the install check in VxArSession_create, so 0 here means that
  // creating a session would fail.
  return EngineState::Get().IsInstalled() ? 1 : 0;
}

int32_t VxTrevanesSelector_checkAllAvailableEngines(void*, void*) {
  // The result is a set of bits, one or more of which may be set; VxArSession_create tests it for
  // kEngineOrvaneTrevane.
  return EngineState::Get().CheckAllAvailableEngines();
}

int32_t VxTrevanesSelector_setTrevane(int32_t engineType) {
  return EngineState::Get().SetEngine(engineType);
}

int32_t VxTrevanesSelector_getCreatedEngine() {
  return EngineState::Get().CreatedEngine();
}

}  // extern "C"
