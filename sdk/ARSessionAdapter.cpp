/*
 * Turns session requests into calls on the native engine's function table, using the handles and
 * sub-adapters that the owning NDKSession holds. Native configs, poses, lists and cameras made
 * along the way are released on both the normal and the throwing path, and a status is translated
 * into an exception only after that cleanup. Config and Update also replace the config and frame
 * handles stored in the session, which later calls such as GetProjectionMatrix depend on. Engine
 * events arrive separately through a static function that stores the newest record under a mutex,
 * raises its flag and then runs the delegate unlocked.
 */
#include "sdk/ARSessionAdapter.h"

#include <algorithm>
#include <cstring>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARAnchorAdapter.h"
#include "sdk/ARAnchorManager.h"
#include "sdk/ARCameraAdapter.h"
#include "sdk/ARCameraConfig.h"
#include "sdk/ARCameraConfigAdapter.h"
#include "sdk/ARConfigBaseAdapter.h"
#include "sdk/ARDebug.h"
#include "sdk/ARExceptionAdapter.h"
#include "sdk/ARFrameAdapter.h"
#include "sdk/ARPoseAdapter.h"
#include "sdk/ARVessaHelper.h"
#include "sdk/NDKSession.h"
// --- trackables (includes) ---
#include "sdk/ARTrackable.h"
#include "sdk/ARTrackableManager.h"
#include "sdk/ARTrackbaleAdapter.h"
// --- end of trackables includes ---

namespace OrvaneARInternal {

using platform::engine::Matrix4x4;
using platform::engine::ScreenOrientation;
using platform::native::TrevaneBindings;

namespace {
const TrevaneBindings& Api() {
  return TrevaneBindings::Get();
}
}  // namespace

// Guards the three delegates and the two record pointers below. The engine gets a plain function
// pointer with no instance behind it, so this state is static and shared by all sessions.
std::mutex ARSessionAdapter::s_notifyMutex;
ARSessionAdapter::SlamStateCallback ARSessionAdapter::s_onSlamState;
ARSessionAdapter::OnlineCameraIntrinsicsCallback ARSessionAdapter::s_onOnlineCamera;
ARSessionAdapter::MaskInfoCallback ARSessionAdapter::s_onMaskInfo;
std::shared_ptr<const NDKCameraIntrinsics> ARSessionAdapter::s_cameraIntrinsics;
std::shared_ptr<const NDKSegMaskInfo> ARSessionAdapter::s_maskInfo;
// Raised after the record pointer is stored, so a reader can poll without taking the mutex. For a
// moment the getter may already return a record while the flag still reads false.
std::atomic<bool> ARSessionAdapter::s_cameraIntrinsicsComplete{false};
std::atomic<bool> ARSessionAdapter::s_maskInfoComplete{false};

VxArSession* ARSessionAdapter::Create() {
  auto& helper = ARVessaHelper::Instance();
  void* env = helper.GetJEnv();
  void* activity = helper.GetActivityHandle();
  VxArSession* session = nullptr;
  const int32_t status = Api().VxArSession_create(env, activity, &session);
  // Cleanup comes before the translation below, because ExtractException may throw and the handle
  // would then be lost.
  if (status != 0 && session != nullptr) {
    // An engine that hands out a handle with a failure still gets it back.
    Api().VxArSession_destroy(session);
    session = nullptr;
  }
  ARExceptionAdapter::ExtractException(status);
  return session;
}

// Destroys the engine session only. The config and frame handles kept in m_ndkSession are not
// touched here.
void ARSessionAdapter::Destroy() {
  Api().VxArSession_destroy(m_ndkSession.SessionHandle());
}

// Builds the new native config beside the stored one and swaps them only after the engine has
// accepted it, so a rejected configuration leaves the stored handle as it was.
void ARSessionAdapter::Config(OrvaneARSDK::ARConfigBase& config) {
  VxArSession* session = m_ndkSession.SessionHandle();
  ARConfigBaseAdapter& configAdapter = m_ndkSession.ConfigBaseAdapter();
  VxArConfig* fresh = configAdapter.Create(config);
  int32_t status = 0;
  try {
    status = Api().VxArSession_configure(session, fresh);
    // Runs whatever the status is, so the caller's config can be rewritten even when this method
    // ends in an exception.
    configAdapter.ReadBack(fresh, config);
  } catch (...) {
    configAdapter.Destroy(fresh);
    throw;
  }
  if (status == 0) {
    // The stored handle is switched before the old config is destroyed, so the session never
    // points at a released one. On the first successful call there is no old config and replaced
    // is null.
    VxArConfig* replaced = m_ndkSession.ConfigHandle();
    m_ndkSession.SetConfigHandle(fresh);
    if (replaced != nullptr) configAdapter.Destroy(replaced);
  } else {
    configAdapter.Destroy(fresh);
  }
  // Reached after a failed configure too. The flag lives in the session, so a second Config on the
  // same session does not register again, while a new session starts its own registration.
  if (!m_ndkSession.NotifyRegistered()) {
    // The registration status is not translated: a session without events still tracks.
    Api().VxArSession_setNotifyDataCallback(session, &ARSessionAdapter::NotifyCallbackFunc);
    m_ndkSession.SetNotifyRegistered(true);
  }
  // Comes last because it may throw: by now the config handles and the registration flag are
  // consistent, and the caller can simply try again.
  ARExceptionAdapter::ExtractException(status);
}

void ARSessionAdapter::Resume() {
  ARExceptionAdapter::ExtractException(Api().VxArSession_resume(m_ndkSession.SessionHandle()));
}

void ARSessionAdapter::Pause() {
  ARExceptionAdapter::ExtractException(Api().VxArSession_pause(m_ndkSession.SessionHandle()));
}

// Unlike Resume and Pause, drops the engine's status, so a failing stop raises no exception from
// it and the caller's teardown goes on.
void ARSessionAdapter::Stop() {
  Api().VxArSession_stop(m_ndkSession.SessionHandle());
}

void ARSessionAdapter::Update() {
  const auto& api = Api();
  // The stored handle is cleared before the frame is destroyed. If a later step throws, the
  // session holds no frame instead of a dead one, and GetProjectionMatrix answers identity.
  if (VxArFrame* previous = m_ndkSession.FrameHandle()) {
    m_ndkSession.SetFrameHandle(nullptr);
    m_ndkSession.FrameAdapter().Destroy(previous);
  }
  // The render event carries nothing but an event id, so the session has to be handed to the
  // plugin before the event is issued.
  api.SetCurrentSessionHandle(m_ndkSession.SessionHandle());
  if (VxRenderEventFunc renderEvent = api.GetRenderEventFunc())
    renderEvent(platform::native::kRenderEventUpdateFrame);
  // The frame handle and status are read on this thread after the render thread has finished.
  // Reading them earlier could return the result of an unfinished update.
  api.WaitForRenderingThreadFinished();
  VxArFrame* frame = nullptr;
  int32_t status = 0;
  api.GetCurrentFrameHandleAndStatus(&frame, &status);
  // Stored before the status is translated, so a frame delivered together with an error is still
  // owned by the session and is released by the next Update.
  m_ndkSession.SetFrameHandle(frame);
  ARExceptionAdapter::ExtractException(status);
}

void ARSessionAdapter::SetCameraTextureName(int textureId) {
  Api().VxArSession_setCameraTextureName(m_ndkSession.SessionHandle(), static_cast<uint32_t>(textureId));
}

// Portrait and every orientation not listed share the default. For example, LandscapeRight with
// 2400 by 1080 reaches the engine as 3, 2400, 1080: width and height are passed on unswapped.
int32_t ARSessionAdapter::DisplayRotation(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::PortraitUpsideDown:
      return 2;
    case ScreenOrientation::LandscapeLeft:
      return 1;
    case ScreenOrientation::LandscapeRight:
      return 3;
    default:
      return 0;
  }
}

void ARSessionAdapter::SetDisplayGeometry(ScreenOrientation orientation, int width, int height) {
  Api().VxArSession_setDisplayGeometry(m_ndkSession.SessionHandle(), DisplayRotation(orientation), width,
                                       height);
}

// The native pose is needed only during the acquire call and is destroyed straight after it, or in
// the catch block if the call throws.
std::shared_ptr<OrvaneARSDK::ARAnchor> ARSessionAdapter::CreateAnchor(const OrvaneARSDK::Pose& pose) {
  ARPoseAdapter& poses = m_ndkSession.PoseAdapter();
  VxArPose* poseHandle = poses.Create(pose);
  VxArAnchor* anchor = nullptr;
  int32_t status = 0;
  try {
    status = Api().VxArSession_acquireNewAnchor(m_ndkSession.SessionHandle(), poseHandle, &anchor);
  } catch (...) {
    poses.Destroy(poseHandle);
    throw;
  }
  poses.Destroy(poseHandle);
  // An anchor handed out together with a failure is released here, since the translation below may
  // throw before the anchor manager can take it over.
  if (status != 0 && anchor != nullptr) ARAnchorAdapter::Release(anchor);
  ARExceptionAdapter::ExtractException(status);
  return m_ndkSession.AnchorManager().ARAnchorFactory(anchor, true);
}

namespace {
// Runs `use` on a fresh anchor list and destroys the list afterwards, also when `use` throws.
template <class F>
void WithAnchorList(ARAnchorAdapter& adapter, F&& use) {
  // Created outside the try block: if creation throws, there is no list to destroy.
  VxArAnchorList* list = adapter.CreateList();
  try {
    use(list);
  } catch (...) {
    adapter.DestroyList(list);
    throw;
  }
  adapter.DestroyList(list);
}
}  // namespace

// Passes false to ARAnchorFactory, so anchors without a cached wrapper come back null and are
// skipped. The result can therefore be shorter than the engine's list.
void ARSessionAdapter::GetAllAnchors(std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors) {
  anchors.clear();
  ARAnchorAdapter& adapter = m_ndkSession.AnchorAdapter();
  WithAnchorList(adapter, [&](VxArAnchorList* list) {
    Api().VxArSession_getAllAnchors(m_ndkSession.SessionHandle(), list);
    const int32_t size = adapter.GetListSize(list);
    for (int32_t i = 0; i < size; ++i)
      if (auto anchor = m_ndkSession.AnchorManager().ARAnchorFactory(adapter.AcquireListItem(list, i), false))
        anchors.push_back(std::move(anchor));
  });
}

std::shared_ptr<OrvaneARSDK::ARSharedData> ARSessionAdapter::SerializeAnchors(
    const std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors, bool isNeedAlign) {
  // The buffer is sized from the engine's own limit, asked for on each call. If that query fails,
  // its exception leaves before any native list exists.
  auto data = std::make_shared<OrvaneARSDK::ARSharedData>(GetSerializeAnchorsLimit());
  auto& raw = data->RawData;
  ARAnchorAdapter& adapter = m_ndkSession.AnchorAdapter();
  int32_t status = 0;
  int64_t size = 0;
  WithAnchorList(adapter, [&](VxArAnchorList* list) {
    // Null entries are skipped, so a list of three anchors with one null serialises two.
    for (const auto& anchor : anchors)
      if (anchor) adapter.AddListItem(list, anchor->Handle());
    status = Api().VxArSession_serializeAnchors(m_ndkSession.SessionHandle(), list, isNeedAlign ? 1 : 0,
                                                raw.m_pinAddr(), raw.DataCapacity(), &size);
  });
  // Translated outside the lambda, after the list has been destroyed. On failure the partly filled
  // buffer is dropped with data.
  ARExceptionAdapter::ExtractException(status);
  // The engine's size is clamped to the buffer: with a capacity of 1000, a reported 1200 becomes
  // 1000 and a reported -5 becomes 0.
  raw.DataSize = size < 0 ? 0 : std::min(size, raw.DataCapacity());
  return data;
}

// Passes true to ARAnchorFactory, so unknown anchors get new wrappers. Anchors listed by the
// engine are appended before the status is translated, so the output may have grown even when this
// throws. The output is not cleared here; ARSessionManager does that.
void ARSessionAdapter::DeSerializeAnchors(const OrvaneARSDK::ARSharedData& sharedData,
                                          std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors) {
  const auto& raw = sharedData.RawData;
  ARAnchorAdapter& adapter = m_ndkSession.AnchorAdapter();
  int32_t status = 0;
  WithAnchorList(adapter, [&](VxArAnchorList* list) {
    // Only the upper bound is applied to the size. A negative DataSize is rejected by
    // ARSessionManager before it gets here.
    status = Api().VxArSession_deserializeAnchors(m_ndkSession.SessionHandle(), raw.m_pinAddr(),
                                                  std::min(raw.DataSize, raw.DataCapacity()), list);
    const int32_t count = adapter.GetListSize(list);
    for (int32_t i = 0; i < count; ++i)
      if (auto anchor = m_ndkSession.AnchorManager().ARAnchorFactory(adapter.AcquireListItem(list, i), true))
        anchors.push_back(std::move(anchor));
  });
  ARExceptionAdapter::ExtractException(status);
}

int64_t ARSessionAdapter::GetSaveLimit() {
  int64_t limit = 0;
  ARExceptionAdapter::ExtractException(Api().VxArSession_getSaveLimit(m_ndkSession.SessionHandle(), &limit));
  return limit;
}

int64_t ARSessionAdapter::GetSerializeAnchorsLimit() {
  int64_t limit = 0;
  ARExceptionAdapter::ExtractException(
      Api().VxArSession_getSerializeAnchorsLimit(m_ndkSession.SessionHandle(), &limit));
  return limit;
}

// Asks for the limit, allocates that much, then lets the engine write into the buffer. DataSize is
// set only after the status has been translated, so a failed save returns no object.
std::shared_ptr<OrvaneARSDK::ARSharedData> ARSessionAdapter::SaveSharedData() {
  auto data = std::make_shared<OrvaneARSDK::ARSharedData>(GetSaveLimit());
  auto& raw = data->RawData;
  int64_t length = 0;
  const int32_t status =
      Api().VxArSession_save(m_ndkSession.SessionHandle(), raw.m_pinAddr(), raw.DataCapacity(), &length);
  ARExceptionAdapter::ExtractException(status);
  // Never more than the buffer holds, never negative.
  raw.DataSize = length < 0 ? 0 : std::min(length, raw.DataCapacity());
  return data;
}

void ARSessionAdapter::LoadSharedData(const OrvaneARSDK::ARSharedData& sharedData) {
  const auto& raw = sharedData.RawData;
  // Reads no further than the buffer reaches: a DataSize of 500 with a capacity of 300 loads 300
  // bytes.
  const int64_t size = std::min(raw.DataSize, raw.DataCapacity());
  ARExceptionAdapter::ExtractException(
      Api().VxArSession_load(m_ndkSession.SessionHandle(), raw.m_pinAddr(), size));
}

void ARSessionAdapter::LoadEntityData(const std::vector<uint8_t>& data, int32_t type) {
  const int32_t status = Api().VxArSession_loadEntityModel(m_ndkSession.SessionHandle(), type,
                                                           static_cast<int64_t>(data.size()), data.data());
  ARExceptionAdapter::ExtractException(status);
}

std::shared_ptr<OrvaneARSDK::ARCameraConfig> ARSessionAdapter::GetCameraConfig() {
  VxArCameraConfig* handle = m_ndkSession.CameraConfigAdapter().Create();
  // The wrapper takes over the handle before the engine fills it, so the native config has an
  // owner from here on. It also receives a shared pointer to the session, which requires that the
  // NDKSession is itself held by a shared_ptr.
  auto config = std::make_shared<OrvaneARSDK::ARCameraConfig>(handle, m_ndkSession.shared_from_this());
  Api().VxArSession_getCameraConfig(m_ndkSession.SessionHandle(), handle);
  return config;
}

int32_t ARSessionAdapter::GetSupportedSemanticMode() {
  // Preset because the status is ignored: if the engine writes nothing, 0 is returned.
  int32_t mode = 0;
  Api().VxArSession_getSupportedSemanticMode(m_ndkSession.SessionHandle(), &mode);
  return mode;
}

Matrix4x4 ARSessionAdapter::GetProjectionMatrix(float nearClipPlane, float farClipPlane) {
  if (m_ndkSession.FrameHandle() == nullptr) return Matrix4x4::identity();
  // The camera is acquired for this call alone and must be released on every path. The matrix is
  // copied into a local first, so nothing is read from the camera after its release.
  VxArCamera* camera = m_ndkSession.FrameAdapter().AcquireCameraHandle();
  if (camera == nullptr) return Matrix4x4::identity();
  ARCameraAdapter& cameras = m_ndkSession.CameraAdapter();
  try {
    const Matrix4x4 projection = cameras.GetProjectionMatrix(camera, nearClipPlane, farClipPlane);
    cameras.Release(camera);
    return projection;
  } catch (...) {
    cameras.Release(camera);
    throw;
  }
}

// --- trackables ---

void ARSessionAdapter::GetAllTrackables(std::vector<std::shared_ptr<OrvaneARSDK::ARTrackable>>& trackables) {
  trackables.clear();
  ARTrackbaleAdapter& adapter = m_ndkSession.TrackableAdapter();
  // Same ownership pattern as WithAnchorList, written out for the trackable list type. Wrappers
  // that come back null are left out of the result.
  VxArTrackableList* list = adapter.CreateList();
  try {
    Api().VxArSession_getAllTrackables(m_ndkSession.SessionHandle(), platform::native::kTrackableBase, list);
    const int32_t size = adapter.GetListSize(list);
    for (int32_t i = 0; i < size; ++i)
      if (auto trackable =
              m_ndkSession.TrackableManager().ARTrackableFactory(adapter.AcquireListItem(list, i), true))
        trackables.push_back(std::move(trackable));
  } catch (...) {
    ARTrackbaleAdapter::DestroyList(list);
    throw;
  }
  ARTrackbaleAdapter::DestroyList(list);
}

// --- end of trackables ---

void ARSessionAdapter::SetSlamStateCallback(SlamStateCallback callback) {
  std::lock_guard lock(s_notifyMutex);
  s_onSlamState = std::move(callback);
}

void ARSessionAdapter::SetOnlineCameraIntrinsicsCallback(OnlineCameraIntrinsicsCallback callback) {
  std::lock_guard lock(s_notifyMutex);
  s_onOnlineCamera = std::move(callback);
}

void ARSessionAdapter::SetOnMaskInfoCallback(MaskInfoCallback callback) {
  std::lock_guard lock(s_notifyMutex);
  s_onMaskInfo = std::move(callback);
}

// Returns a shared pointer copied under the lock. The caller's record stays valid and unchanged
// when a newer event or ResetNotifyState replaces the stored one.
std::shared_ptr<const NDKCameraIntrinsics> ARSessionAdapter::cameraIntrinsics() {
  std::lock_guard lock(s_notifyMutex);
  return s_cameraIntrinsics;
}

std::shared_ptr<const NDKSegMaskInfo> ARSessionAdapter::maskInfo() {
  std::lock_guard lock(s_notifyMutex);
  return s_maskInfo;
}

// Delegates, records and flags are cleared under one lock, so the getters never see half of a
// reset. Records already handed out live on with their holders.
void ARSessionAdapter::ResetNotifyState() {
  std::lock_guard lock(s_notifyMutex);
  s_onSlamState = nullptr;
  s_onOnlineCamera = nullptr;
  s_onMaskInfo = nullptr;
  s_cameraIntrinsics.reset();
  s_maskInfo.reset();
  s_cameraIntrinsicsComplete.store(false, std::memory_order_release);
  s_maskInfoComplete.store(false, std::memory_order_release);
}

void ARSessionAdapter::NotifyCallbackFunc(int32_t eventID, int32_t /*descSize*/, const void* data) {
  if (data == nullptr) return;
  try {
    switch (eventID) {
      case platform::native::kNotifySlamState: {
        int32_t state = 0;
        // The payload is an untyped pointer, so it is copied out instead of being dereferenced as
        // an int32_t, which would assume its alignment.
        std::memcpy(&state, data, sizeof state);
        SlamStateCallback callback;
        {
          std::lock_guard lock(s_notifyMutex);
          // The delegate is copied under the lock and called after it is released. The mutex is
          // not recursive, so a delegate that calls a setter or getter of this class would
          // otherwise deadlock.
          callback = s_onSlamState;
        }
        if (callback) callback(state);
        break;
      }
      case platform::native::kNotifyOnlineIntrinsics: {
        // Every event gets a new record rather than overwriting the last one, because readers may
        // still hold the previous shared pointer.
        auto record = std::make_shared<NDKCameraIntrinsics>();
        std::memcpy(record.get(), data, sizeof(NDKCameraIntrinsics));
        OnlineCameraIntrinsicsCallback callback;
        {
          std::lock_guard lock(s_notifyMutex);
          s_cameraIntrinsics = record;
          callback = s_onOnlineCamera;
        }
        // Stored after the record and before the delegate runs, so HasCameraIntrinsics is already
        // true inside the delegate, and the record stays published even if the delegate throws.
        s_cameraIntrinsicsComplete.store(true, std::memory_order_release);
        if (callback) {
          std::vector<float> distortion(std::begin(record->distortion), std::end(record->distortion));
          callback(OrvaneARSDK::ARCameraIntrinsics(
              platform::engine::Vector2(static_cast<float>(record->fx), static_cast<float>(record->fy)),
              platform::engine::Vector2(static_cast<float>(record->cx), static_cast<float>(record->cy)),
              {record->width, record->height}, std::move(distortion)));
        }
        break;
      }
      case platform::native::kNotifyMaskInfo: {
        auto record = std::make_shared<NDKSegMaskInfo>();
        std::memcpy(record.get(), data, sizeof(NDKSegMaskInfo));
        MaskInfoCallback callback;
        {
          std::lock_guard lock(s_notifyMutex);
          s_maskInfo = record;
          callback = s_onMaskInfo;
        }
        s_maskInfoComplete.store(true, std::memory_order_release);
        // MaskInfoCallback takes its argument by value, so the delegate works on its own copy and
        // cannot alter the published record.
        if (callback) callback(*record);
        break;
      }
      default:
        break;
    }
  } catch (const std::exception& e) {
    // Nothing may unwind into the engine's thread.
    OrvaneARSDK::ARDebug::LogError("notify event {0} failed: {1}", eventID, e.what());
  } catch (...) {
    OrvaneARSDK::ARDebug::LogError("notify event {0} failed", eventID);
  }
}

}  // namespace OrvaneARInternal
