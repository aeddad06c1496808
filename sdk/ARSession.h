// ARSession: the static public face of the AR session: create, configure, resume, update once per frame,
// pause, stop, display geometry, the camera texture, shared and entity data and the native event callbacks.
// Every call goes through the state gate ARSessionManager. Main thread, except that the callbacks are invoked
// on the engine's notify thread (receivers hand work to the main thread themselves).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Screen.h"
#include "sdk/ARCameraIntrinsics.h"
#include "sdk/ARSessionStatus.h"
#include "sdk/ARSharedData.h"
#include "sdk/NDKSegMaskInfo.h"
#include "sdk/Pose.h"

namespace OrvaneARSDK {

class ARConfigBase;
class ARCameraConfig;
class ARAnchor;
class ARPlane;

class ARSession {
 public:
  enum class AREntityType : int32_t { ENTITY_3DTRACKING = 0, ENTITY_SEG_MASK = 1, ENTITY_SLAM_VPS = 2 };

  using OnSlamState = std::function<void(int slamState)>;
  using OnOnlineCameraIntrinsics = std::function<void(ARCameraIntrinsics onlineCameraIntrs)>;
  using OnMaskInfo = std::function<void(OrvaneARInternal::NDKSegMaskInfo maskInfo)>;

  // A new native session (the previous one, if any, is released); status INIT. Engine errors propagate and
  // leave the state as it was.
  static void CreateSession();
  // In INIT or PAUSED (elsewhere logged, and carried out all the same): the engine is configured with
  // `config` and the accepted values are written back into it.
  static void Config(ARConfigBase& config);
  // Not in STOPPED: needs the camera permission (else ARCameraPermissionDeniedException); RESUMED.
  static void Resume();
  static void Resume(ARConfigBase& config);
  // In RESUMED or RUNNING: produces this frame (blocks until the render thread is done); RUNNING.
  static void Update();
  static void Pause();
  // Not in STOPPED: stops the engine and drops the session; STOPPED. A second Stop does nothing.
  static void Stop();
  // Display size in pixels, with the current screen orientation as rotation.
  static void SetDisplayGeometry(int width, int height);
  static void SetDisplayGeometryForVideoMode(platform::engine::ScreenOrientation orientation, int width,
                                             int height);
  static void SetCameraTextureNameAuto();
  // The projection of the current frame's camera; identity before the first frame.
  static platform::engine::Matrix4x4 GetProjectionMatrix(float nearClipPlane, float farClipPlane);
  static bool IsSupported(const ARConfigBase&) { return true; }
  // RUNNING only: a new anchor at the engine pose. Elsewhere logs "add anchor when session is not running,
  // ignore it" and raises ARNotYetAvailableException.
  static std::shared_ptr<ARAnchor> AddAnchor(const Pose& pose);
  // Detaches each anchor; a null list throws std::invalid_argument.
  static void RemoveAnchors(const std::vector<std::shared_ptr<ARAnchor>>* anchors);
  // Every anchor of the session: the frame API's anchors with the filter ALL, read from the anchor cache (so
  // gated like them: empty outside RUNNING and PAUSED).
  static std::vector<std::shared_ptr<ARAnchor>> GetAllAnchors();
  // --- trackables ---
  // Every plane of the session: the frame API's planes with the filter ALL (so gated like them: empty, with a
  // warning, outside RUNNING and PAUSED).
  static std::vector<std::shared_ptr<ARPlane>> GetAllPlanes();
  // --- end of trackables ---
  // A null list throws std::invalid_argument; nullptr while no session exists.
  static std::shared_ptr<ARSharedData> SerializeAnchors(const std::vector<std::shared_ptr<ARAnchor>>* anchors,
                                                        bool isNeedAlign);
  // Clears `anchors` and fills it with the anchors of `sharedData`; a null record or list, or a negative
  // DataSize, throws std::invalid_argument.
  static void DeSerializeAnchors(const ARSharedData* sharedData,
                                 std::vector<std::shared_ptr<ARAnchor>>* anchors);
  // nullptr while no session exists.
  static std::shared_ptr<ARSharedData> SaveSharedData();
  // A null record or a negative DataSize throws std::invalid_argument.
  static void LoadSharedData(const ARSharedData* sharedData);
  // A null buffer logs "loadObjectData: input bytebuffer is null" and throws ApplicationException.
  static void LoadEntityData(const std::vector<uint8_t>* byteBuffer, AREntityType arEntityType);
  // The camera configuration the session runs with; nullptr while no session exists.
  static std::shared_ptr<ARCameraConfig> GetCameraConfig();
  static int32_t GetSupportedSemanticMode();
  static ARSessionStatus SessionStatus();

  // Delegates of engine events 2, 3 and 4; replaced by each call, any state.
  static void SetSlamStateCallback(OnSlamState callback);
  static void SetOnlineCameraIntrinsicsCallback(OnOnlineCameraIntrinsics callback);
  static void SetMaskInfoCallback(OnMaskInfo callback);
};

}  // namespace OrvaneARSDK
