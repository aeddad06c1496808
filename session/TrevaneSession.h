// The AR session driver of the AR scene: opens, drives and closes the AR session through the SDK's static
// session API. At each return to the foreground (the app's first activation counts as one) it checks the
// device, asks for the engine service's installation, asks for the camera and storage permissions, then
// creates, configures and resumes the session, binds the camera texture and the display geometry and
// announces that the session is enabled, which registers the online-intrinsics and SLAM-state
// notifications. Every frame it runs the SDK's task queue and the session update; it pauses with the app,
// stops the session at quit, and quits the app 0.5 s after a fatal start error or while the back key is
// held.
//
// Threads: OnOnlineCameraCallback runs on the tracking engine's notify thread; everything else on the main
// thread. The stored intrinsics are replaced as one unit under a lock, so a reader never sees a mix.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/SharedHandlerList.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "sdk/ARCameraIntrinsics.h"
#include "sdk/ARConfigBase.h"

namespace Virelia::Trevane {

class TrevaneSession : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  static constexpr float kQuitDelay = 0.5f;  // seconds from a fatal error (or the back key) to the quit

  // The event raised with true once the session has been opened; any thread may subscribe.
  using SessionSetEnabledEvent = SharedHandlerList<bool>;

  // The scene's driver, or nullptr while the scene holds none.
  static TrevaneSession* Instance() { return _instance.get(); }

  static SessionSetEnabledEvent OnSessionSetEnabled;

  // A copy of the intrinsics last reported by the online-intrinsics notification (all zero before one).
  static OrvaneARSDK::ARCameraIntrinsics onlineARCameraIntrinsics();
  // The online-intrinsics notification: keeps the whole record and writes the update-log lines. Any thread.
  static void OnOnlineCameraCallback(OrvaneARSDK::ARCameraIntrinsics intrinsics);
  // Back to no reported intrinsics and no subscribers (a new app run, as each test is).
  static void ResetStatics();

  // The user-visible reason for a failure of the device check or the install request; "" for an error
  // that is not one of the start errors (it goes up to the foreground step).
  static std::string InitErrorMessage(const std::exception_ptr& error);
  // The same for a failure while creating, configuring and opening the session.
  static std::string ConnectErrorMessage(const std::exception_ptr& error);
  // ConnectErrorMessage, and for a denied camera permission also its error-log line: what a connect step does
  // with a failure before it quits. "" (nothing logged) for an error that goes up to the caller.
  static std::string ReportConnectError(const std::exception_ptr& error);

  TrevaneSession();

  // The session configuration set in the AR scene (a world-tracking configuration unless the scene gives
  // another); occlusion and 3D recognition read and change the same object.
  std::shared_ptr<OrvaneARSDK::ARConfigBase> Config;

  bool isFirstConnect = true;
  bool isSessionCreated = false;
  bool isErrorHappendWhenInit = false;
  std::string errorMessage;

  void Init();
  void _Connect();
  void _ConnectToService();
  void _OnSessionSetEnabled(bool tag);
  void _AppQuitOnEscape();
  void _DoQuit();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void Pause();
  void Foreground();
  void ScheduleQuit(const std::string& message);

  static inline platform::engine::Handle<TrevaneSession> _instance;
  static inline std::mutex onlineIntrinsicsMutex_;
  static inline OrvaneARSDK::ARCameraIntrinsics onlineARCameraIntrinsics_;
  int enabledHandlerId_ = 0;
};

}  // namespace Virelia::Trevane
