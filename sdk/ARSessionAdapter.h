// ARSessionAdapter: the session calls of the tracking engine for one NDKSession (create, configure, resume,
// pause, stop, the per-frame update through the render plugin, display geometry, shared and entity data), and
// the class-wide notify machinery: the delegates for engine events 2 (SLAM state), 3 (online intrinsics) and
// 4 (mask info) and the last intrinsics and mask records. Session calls: main thread. The notify function
// runs on the engine's notify thread; delegates and records are guarded so they can be set and read from any
// thread, and each record is published whole before its flag (release ordering).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Screen.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraIntrinsics.h"
#include "sdk/ARSharedData.h"
#include "sdk/NDKCameraIntrinsics.h"
#include "sdk/NDKSegMaskInfo.h"
#include "sdk/Pose.h"

namespace OrvaneARSDK {
class ARConfigBase;
class ARCameraConfig;
class ARAnchor;
class ARTrackable;
}  // namespace OrvaneARSDK

namespace OrvaneARInternal {

class NDKSession;

class ARSessionAdapter {
 public:
  using SlamStateCallback = std::function<void(int slamState)>;
  using OnlineCameraIntrinsicsCallback =
      std::function<void(OrvaneARSDK::ARCameraIntrinsics onlineCameraIntrs)>;
  using MaskInfoCallback = std::function<void(NDKSegMaskInfo maskInfo)>;

  explicit ARSessionAdapter(NDKSession& session) : m_ndkSession(session) {}

  // VxArSession_create with the JNI environment and the current activity; the status is translated.
  VxArSession* Create();
  void Destroy();
  bool IsSupported(const OrvaneARSDK::ARConfigBase&) const { return true; }
  // Writes `config` into a fresh native config, configures the engine with it and reads the accepted values
  // back into `config`; registers the notify function once for this native session. After a successful
  // configure the replaced native config is released; after a failed one the fresh config is released and the
  // previous one (which the engine still runs on) is kept. The configure status is translated last.
  void Config(OrvaneARSDK::ARConfigBase& config);
  void Resume();
  void Pause();
  void Stop();
  // Releases the frame of the previous update, has the render thread produce the next one (plugin render
  // event 1, blocking until it is done), stores the new frame handle, then translates the status.
  void Update();
  void SetCameraTextureName(int textureId);
  void SetDisplayGeometry(platform::engine::ScreenOrientation orientation, int width, int height);
  // Engine rotation of a screen orientation: portrait upside down 2, landscape left 1, landscape right 3,
  // else 0.
  static int32_t DisplayRotation(platform::engine::ScreenOrientation orientation);
  // A new anchor at `pose` (engine pose), through the anchor cache; the status is translated.
  std::shared_ptr<OrvaneARSDK::ARAnchor> CreateAnchor(const OrvaneARSDK::Pose& pose);
  // Clears `anchors` and appends the session's cached anchors the engine lists.
  void GetAllAnchors(std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors);
  // The anchors in the engine's serialised form (DataSize = the bytes written).
  std::shared_ptr<OrvaneARSDK::ARSharedData> SerializeAnchors(
      const std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors, bool isNeedAlign);
  // Appends the anchors read from `sharedData` (new wrappers, cached) to `anchors`.
  void DeSerializeAnchors(const OrvaneARSDK::ARSharedData& sharedData,
                          std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors);
  int64_t GetSaveLimit();
  int64_t GetSerializeAnchorsLimit();
  // The session's saved data (DataSize 0 when the engine answers a negative length).
  std::shared_ptr<OrvaneARSDK::ARSharedData> SaveSharedData();
  void LoadSharedData(const OrvaneARSDK::ARSharedData& sharedData);
  void LoadEntityData(const std::vector<uint8_t>& data, int32_t type);
  // The camera configuration the session runs with (owns its native config; the status is not checked).
  std::shared_ptr<OrvaneARSDK::ARCameraConfig> GetCameraConfig();
  // The semantic modes the engine supports (plugin call); 0 when the engine leaves it.
  int32_t GetSupportedSemanticMode();
  // The projection of the current frame's camera for the two clip planes; identity when no frame is held.
  platform::engine::Matrix4x4 GetProjectionMatrix(float nearClipPlane, float farClipPlane);

  // --- trackables ---
  // Clears `trackables` and fills it, in the engine's order, with the wrappers of every trackable of the
  // session (all types), cached ones or new ones of their kind. The native list is destroyed also when an
  // engine call fails.
  void GetAllTrackables(std::vector<std::shared_ptr<OrvaneARSDK::ARTrackable>>& trackables);
  // --- end of trackables ---

  // --- Notify machinery (class-wide; any thread) ---
  static void SetSlamStateCallback(SlamStateCallback callback);
  static void SetOnlineCameraIntrinsicsCallback(OnlineCameraIntrinsicsCallback callback);
  static void SetOnMaskInfoCallback(MaskInfoCallback callback);
  // The function registered with the engine: dispatches events 2, 3 and 4 to their delegates (the descriptor
  // size is not read; a null data pointer or a missing delegate does nothing; other ids are ignored).
  static void NotifyCallbackFunc(int32_t eventID, int32_t descSize, const void* data);
  // The last records received, published whole; nullptr until the first event of their kind.
  static std::shared_ptr<const NDKCameraIntrinsics> cameraIntrinsics();
  static std::shared_ptr<const NDKSegMaskInfo> maskInfo();
  // True once a record was published; when true (acquire), the record getter returns it.
  static bool HasCameraIntrinsics() { return s_cameraIntrinsicsComplete.load(std::memory_order_acquire); }
  static bool HasMaskInfo() { return s_maskInfoComplete.load(std::memory_order_acquire); }
  // Drops the delegates and the records (tests; a new program run starts this way).
  static void ResetNotifyState();

 private:
  NDKSession& m_ndkSession;  // non-owning: the session owns this adapter

  static std::mutex s_notifyMutex;
  static SlamStateCallback s_onSlamState;
  static OnlineCameraIntrinsicsCallback s_onOnlineCamera;
  static MaskInfoCallback s_onMaskInfo;
  static std::shared_ptr<const NDKCameraIntrinsics> s_cameraIntrinsics;
  static std::shared_ptr<const NDKSegMaskInfo> s_maskInfo;
  static std::atomic<bool> s_cameraIntrinsicsComplete;
  static std::atomic<bool> s_maskInfoComplete;
};

}  // namespace OrvaneARInternal
