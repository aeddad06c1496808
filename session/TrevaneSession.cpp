/*
 * Drives the AR session with the app's life: opens it on coming to the foreground, updates it
 * every frame, and pauses or stops it with the app. Opening runs from Foreground through Init
 * (device and installation checks) and _Connect (permissions) to _ConnectToService, which starts
 * the session and raises OnSessionSetEnabled; this component's own handler then hooks up the SDK
 * callbacks. isSessionCreated, isFirstConnect and isErrorHappendWhenInit carry the progress
 * between these calls. Start errors that have a message end in ScheduleQuit, the others are
 * rethrown and logged.
 */
#include "session/TrevaneSession.h"

#include <utility>

#include "foundation/VireLog.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/io/NumberText.h"
#include "recognition/DetectManager.h"
#include "recognition/RgbOcclusionProvider.h"
#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARDebug.h"
#include "sdk/ARSession.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "sdk/AsyncTask.h"
#include "sdk/SessionStartErrors.h"
#include "sdk/TrevanesApk.h"
#include "sdk/TrevanesSelector.h"
#include "session/LocalTimeText.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireBackgroundRender.h"
#include "session/VireSessionManager.h"

namespace Virelia::Trevane {

using OrvaneARSDK::ARSession;
using platform::engine::Engine;

namespace {

// One text for both places that notice a missing permission: the resume in Foreground and the
// answer handled in _Connect.
constexpr const char* kCameraPermissionMessage = Common::SessionStartErrors::kCameraPermissionMessage;

void LogStepError(const char* step, const std::exception& e) {
  VireLog::LogError(std::string("TrevaneSession ") + step + " error: " + e.what());
}

}  // namespace

// --- Enabled event ----------------------------------------------------------------------------------------

TrevaneSession::SessionSetEnabledEvent TrevaneSession::OnSessionSetEnabled;

// --- Online intrinsics ------------------------------------------------------------------------------------

OrvaneARSDK::ARCameraIntrinsics TrevaneSession::onlineARCameraIntrinsics() {
  // The copy is made before the lock is released, so a caller never gets a value that
  // OnOnlineCameraCallback is halfway through replacing.
  std::lock_guard lock(onlineIntrinsicsMutex_);
  return onlineARCameraIntrinsics_;
}

void TrevaneSession::OnOnlineCameraCallback(OrvaneARSDK::ARCameraIntrinsics intrinsics) {
  using platform::io::NumberText;
  // The text is built first because the move into the shared member below may leave intrinsics
  // without its arrays.
  std::vector<std::string> lines{"structure width is :" + std::to_string(intrinsics.ARImageDimensions[0]),
                                 "structure height is :" + std::to_string(intrinsics.ARImageDimensions[1]),
                                 "structure fx is :" + NumberText::Format(intrinsics.ARFocalLength.x),
                                 "structure fy is :" + NumberText::Format(intrinsics.ARFocalLength.y),
                                 "structure cx is :" + NumberText::Format(intrinsics.ARPrincipalPoint.x),
                                 "structure cy is :" + NumberText::Format(intrinsics.ARPrincipalPoint.y)};
  for (std::size_t i = 0; i < 5; ++i) {
    // Always logs five coefficients, filling up with zero: with three entries, distortion3 and
    // distortion4 are logged as 0. Extra entries are stored but not logged.
    const float value = i < intrinsics.ARDistortion.size() ? intrinsics.ARDistortion[i] : 0.0f;
    lines.push_back("structure distortion" + std::to_string(i) + " is :" + NumberText::Format(value));
  }
  {
    std::lock_guard lock(onlineIntrinsicsMutex_);
    onlineARCameraIntrinsics_ = std::move(intrinsics);
  }
  // Logged outside the lock, so that readers of the intrinsics do not wait for the log.
  for (const auto& line : lines)
    VireLog::UpdateLog(line);
}

void TrevaneSession::ResetStatics() {
  {
    std::lock_guard lock(onlineIntrinsicsMutex_);
    onlineARCameraIntrinsics_ = {};
  }
  // This also drops the handler of a component that is still enabled; it hears the event again
  // only after its next OnEnable.
  OnSessionSetEnabled.Clear();
  _instance = {};
}

// --- Error tables (shared with the SDK's sample driver) -------------------------------------------------

std::string TrevaneSession::InitErrorMessage(const std::exception_ptr& error) {
  // An empty result means the error has no message here; Init then rethrows it instead of
  // scheduling a quit.
  return Common::SessionStartErrors::InitErrorMessage(error);
}

std::string TrevaneSession::ConnectErrorMessage(const std::exception_ptr& error) {
  return Common::SessionStartErrors::ConnectErrorMessage(error);
}

std::string TrevaneSession::ReportConnectError(const std::exception_ptr& error) {
  return Common::SessionStartErrors::ReportConnectError(error);
}

// --- Lifecycle --------------------------------------------------------------------------------------------

TrevaneSession::TrevaneSession() : Config(std::make_shared<OrvaneARSDK::ARWorldTrackingConfig>()) {}

void TrevaneSession::Awake() {
  // Awake replaces any earlier instance, so the component that woke last is the current one.
  _instance = platform::engine::Handle<TrevaneSession>(this);
  // Invoke finds the method by this name, so it must match the string used in ScheduleQuit and
  // _AppQuitOnEscape.
  RegisterMethod("_DoQuit", &TrevaneSession::_DoQuit);
  Engine::Current().screen().SetSleepTimeout(platform::engine::SleepTimeout::NeverSleep);
}

void TrevaneSession::OnEnable() {
  // The handler captures a bare this, so it has to be unsubscribed before the component goes away;
  // OnDisable does that with the saved id, where 0 stands for not subscribed.
  enabledHandlerId_ = OnSessionSetEnabled.Subscribe([this](bool tag) { _OnSessionSetEnabled(tag); });
}

void TrevaneSession::OnDisable() {
  if (enabledHandlerId_ != 0) OnSessionSetEnabled.Unsubscribe(enabledHandlerId_);
  enabledHandlerId_ = 0;
}

void TrevaneSession::OnDestroy() {
  // Clears the handle only if it is still ours; a newer component may have put itself there in its
  // Awake.
  if (_instance.get() == this) _instance = {};
}

void TrevaneSession::Update() {
  // An exception ends the remaining steps of this frame only: if the task update throws,
  // ARSession::Update is skipped once and runs again next frame.
  try {
    _AppQuitOnEscape();
    OrvaneARSDK::AsyncTask<>::Update();
    ARSession::Update();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("TrevaneSession Update error: ") + e.what());
  }
}

void TrevaneSession::_AppQuitOnEscape() {
  if (Engine::Current().input().GetKey(platform::engine::KeyCode::Escape)) Invoke("_DoQuit", kQuitDelay);
}

void TrevaneSession::_DoQuit() {
  try {
    VireLog::LogError(errorMessage);
    Engine::Current().lifecycle().RequestQuit();
  } catch (const std::exception& e) {
    LogStepError("_DoQuit", e);
  }
}

void TrevaneSession::ScheduleQuit(const std::string& message) {
  // Kept in a member because Invoke passes only a method name. _DoQuit logs it when the delay is
  // over, so a second call before then replaces the first message.
  errorMessage = message;
  Invoke("_DoQuit", kQuitDelay);
}

// The session is opened from the foreground branch, not from Awake, so nothing connects until the
// app reports that it is not paused.
void TrevaneSession::OnApplicationPause(bool paused) {
  if (paused) {
    Pause();
  } else {
    Foreground();
  }
}

void TrevaneSession::Pause() {
  VireLog::Log("TrevaneSession OnApplicationPause time: " + LocalTimeText());
  OrvaneARSDK::VireBackgroundRender::timeFirstGetTexture = "";
  // Occlusion and detection are stopped before the session they work beside. Each step has its own
  // try block, so a failure in one still lets ARSession::Pause run.
  if (RgbOcclusionProvider::Active()) {
    try {
      RgbOcclusionProvider::Instance()->StopCheckRGBOcclusion();
    } catch (const std::exception& e) {
      VireLog::LogError(std::string("TrevaneSession OnApplicationPause StopCheckRGBOcclusion error: ") +
                        e.what());
    }
  }
  if (DetectManager::Active()) {
    try {
      DetectManager::Instance()->resetALL();
    } catch (const std::exception& e) {
      VireLog::LogError(
          std::string("TrevaneSession OnApplicationPause DetectManager.Instance.resetALL error: ") +
          e.what());
    }
  }
  try {
    ARSession::Pause();
    VireLog::Log("TrevaneSession OnApplicationPause ARSession paused");
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("TrevaneSession OnApplicationPause ARSession.Pause() error: ") + e.what());
  }
}

void TrevaneSession::Foreground() {
  VireLog::Log("TrevaneSession OnApplicationResume time: " + LocalTimeText());
  try {
    // Stays false while an installation or a permission answer is outstanding, so each return to
    // the foreground enters Init again; isFirstConnect decides there whether to connect.
    if (!isSessionCreated) Init();
    // Set by _ConnectToService after a failed connection. The quit is already scheduled by then,
    // so there is nothing to resume.
    if (isErrorHappendWhenInit) return;
    try {
      ARSession::Resume();
      VireLog::Log("TrevaneSession OnApplicationResume ARSession resumed");
    } catch (const OrvaneARSDK::ARCameraPermissionDeniedException&) {
      OrvaneARSDK::ARDebug::LogError("camera permission is denied");
      ScheduleQuit(kCameraPermissionMessage);
    }
  } catch (const std::exception& e) {
    LogStepError("OnApplicationResume", e);
  }
}

void TrevaneSession::OnApplicationQuit() {
  try {
    ARSession::Stop();
    VireLog::Log("TrevaneSession OnApplicationQuit ARSession stopped");
    // A new session needs both flags: isSessionCreated sends Foreground into Init, and
    // isFirstConnect lets Init reach _Connect. If Stop throws, both keep their values.
    isFirstConnect = true;
    isSessionCreated = false;
  } catch (const std::exception& e) {
    LogStepError("OnApplicationQuit", e);
  }
}

// --- Opening the session ----------------------------------------------------------------------------------

void TrevaneSession::Init() {
  VireLog::Log("TrevaneSession Init time: " + LocalTimeText());
  OrvaneARSDK::ARInstallStatus status;
  try {
    const auto ability = OrvaneARSDK::TrevanesSelector::Instance().CheckDeviceExecuteAbility();
    // Only the lowest bit decides: a value of 2 (binary 10) schedules the quit, 3 (binary 11) goes
    // on.
    if ((static_cast<std::int32_t>(ability) & 1) == 0) {
      ScheduleQuit("This device does not support Trevane. Exit.");
      return;
    }
    OrvaneARSDK::TrevanesSelector::Instance().SetTrevane(OrvaneARSDK::TrevanesType::ORVANE_TREVANE);
    status = OrvaneARSDK::TrevanesApk::Instance().RequestInstall(true);
  } catch (...) {
    const std::string message = InitErrorMessage(std::current_exception());
    // An error without a message leaves Init and is logged by Foreground, with no quit scheduled.
    if (message.empty()) throw;
    ScheduleQuit(message);
    return;
  }
  // isFirstConnect is left alone here, so the next foreground after the installation can still
  // connect.
  if (status == OrvaneARSDK::ARInstallStatus::INSTALL_REQUESTED) {
    VireLog::Log("TrevaneSession Init: the engine service's installation was requested");
    return;
  }
  if (status == OrvaneARSDK::ARInstallStatus::INSTALLED && isFirstConnect) {
    _Connect();
    // Cleared even if _Connect is only waiting for a permission answer, so a foreground in the
    // meantime does not start a second connection. If creating the session throws, this line is
    // not reached and the next foreground tries again.
    isFirstConnect = false;
  }
}

void TrevaneSession::_Connect() {
  OrvaneARSDK::ARDebug::LogInfo("_connect begin");
  if (OrvaneARSDK::AndroidPermissionsRequest::IsPermissionGranted("android.permission.CAMERA")) {
    _ConnectToService();
    return;
  }
  auto task = OrvaneARSDK::AndroidPermissionsRequest::RequestPermission(
      {"android.permission.CAMERA", "android.permission.READ_EXTERNAL_STORAGE",
       "android.permission.WRITE_EXTERNAL_STORAGE"});
  if (!task) return;  // a request is already pending; its answer continues the sequence
  // The answer may come after the component is gone, so the callback holds a handle and checks it
  // instead of capturing this.
  platform::engine::Handle<TrevaneSession> self(this);
  task->ThenAction([self](OrvaneARSDK::AndroidPermissionsRequestResult result) {
    TrevaneSession* session = self.get();
    if (session == nullptr) return;
    // The storage permissions count too: the check above needs only the camera, but once the
    // request is made, refusing any of the three ends in a quit.
    if (result.IsAllGranted()) {
      try {
        session->_ConnectToService();
      } catch (const std::exception& e) {
        LogStepError("_ConnectToService", e);
      }
      return;
    }
    OrvaneARSDK::ARDebug::LogError("connection failed because a needed permission was rejected.");
    session->ScheduleQuit(kCameraPermissionMessage);
  });
}

void TrevaneSession::_ConnectToService() {
  try {
    ARSession::CreateSession();
    // Set straight after creation, so if a later step fails Foreground does not call Init and
    // create a second session.
    isSessionCreated = true;
    ARSession::Config(*Config);
    ARSession::Resume();
    ARSession::SetCameraTextureNameAuto();
    auto& screen = Engine::Current().screen();
    ARSession::SetDisplayGeometry(screen.width(), screen.height());
    // Raised last, so handlers find a session that is configured, resumed and has its display
    // size. It is inside the try block, so an exception from a handler is treated as a connection
    // error.
    if (!OnSessionSetEnabled.empty()) OnSessionSetEnabled.Raise(true);
  } catch (...) {
    const std::string message = ReportConnectError(std::current_exception());
    if (message.empty()) throw;
    isErrorHappendWhenInit = true;
    ScheduleQuit(message);
  }
}

void TrevaneSession::_OnSessionSetEnabled(bool tag) {
  VireLog::Log("TrevaneSession OnSessionSetEnabled time: " + LocalTimeText() +
               " tag: " + (tag ? "True" : "False"));
  // The callbacks are set only when the session is enabled; a false tag changes just the shared
  // flag below and leaves them in place.
  if (tag) {
    ARSession::SetOnlineCameraIntrinsicsCallback(&TrevaneSession::OnOnlineCameraCallback);
    ARSession::SetSlamStateCallback(&TrevaneDataProvider::OnSlamStateCallback);
  }
  VireSessionManager::session_enabled = tag;
}

}  // namespace Virelia::Trevane
