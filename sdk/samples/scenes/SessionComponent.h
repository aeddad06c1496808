// SessionComponent: the SDK's ready-made AR session driver for the sample scenes. At each return to the
// foreground while no session exists it checks the device, asks for the tracking service's installation and
// the camera permission, then creates, configures and resumes the session and binds the camera texture and
// display geometry; every frame it runs the SDK's task queue and the session update; it pauses and resumes
// the session with the app and stops it at quit. Fatal start errors are shown as a red on-screen label and
// quit the app 0.5 s later, as holding the back key does.
//
// Threads: the SLAM-state and online-intrinsics callbacks run on the tracking engine's notify thread and only
// store a value (atomics); everything else runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "sdk/ARCameraIntrinsics.h"
#include "sdk/ARConfigBase.h"

namespace Common {

class SessionComponent : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  static constexpr float kQuitDelay = 0.5f;  // seconds from a fatal error (or the back key) to the quit

  // The session configuration set in the scene; none leaves the engine's defaults.
  std::shared_ptr<OrvaneARSDK::ARConfigBase> Config;

  bool isFirstConnect = true;
  bool isSessionCreated = false;
  bool isErrorHappendWhenInit = false;
  // A copy of the configuration's mask flag, read by the body samples.
  static inline std::atomic<bool> isEnableMask = false;
  // Text of the error label.
  std::string errorMessage;
  // Image width of the last online intrinsics, and the last SLAM state (engine notify thread).
  static inline std::atomic<int32_t> width = 10;
  static inline std::atomic<int32_t> flag = 1;
  bool installRequested = false;

  // The user-visible reason of a failure of the install request; "" for errors that propagate.
  static std::string InitErrorMessage(const std::exception_ptr& error);
  // The same for a failure while creating, configuring and opening the session.
  static std::string ConnectErrorMessage(const std::exception_ptr& error);
  // Back to the start values of the class-wide fields (a new app run, as each test is).
  static void ResetStatics();

  // The start sequence: device check, install request, connect and callbacks, mask flag.
  void Init();

  void Awake() override;
  void Update() override;
  void OnGUI() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void _Connect();
  void _ConnectToService();
  void _DoQuit();
  void _QuitOnError(const std::string& message);
  void Resume();
  static void LogStepError(const char* step, const std::exception& e);
};

}  // namespace Common
