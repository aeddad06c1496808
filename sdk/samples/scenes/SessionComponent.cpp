/*
 * Drives an AR session from the component callbacks: a resume notification calls Init while no
 * session exists, Init passes the device check and the install request on to _Connect, and
 * _ConnectToService creates, configures and opens the session. The steps share the flags
 * isSessionCreated, isFirstConnect, installRequested and isErrorHappendWhenInit, so a sequence cut
 * short by an install prompt is picked up at the next resume. Fatal errors meet in _QuitOnError,
 * which sets the text OnGUI draws and schedules the quit.
 */
#include "sdk/samples/scenes/SessionComponent.h"

#include <utility>

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Screen.h"
#include "platform/render/GuiLabels.h"
#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARDebug.h"
#include "sdk/ARSession.h"
#include "sdk/ARUnSupportedConfigurationException.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "sdk/AsyncTask.h"
#include "sdk/SessionStartErrors.h"
#include "sdk/TrevanesApk.h"
#include "sdk/TrevanesSelector.h"

namespace Common {

using OrvaneARSDK::ARSession;
using platform::engine::Engine;

namespace {

constexpr const char* kClassName = "SessionComponent";
constexpr const char* kCameraPermissionMessage = SessionStartErrors::kCameraPermissionMessage;

}  // namespace

// Builds one line from class, step and reason: a failed stop is logged as "SessionComponent
// OnApplicationQuit error:" followed by the exception's own text.
void SessionComponent::LogStepError(const char* step, const std::exception& e) {
  OrvaneARSDK::ARDebug::WriteError(std::string(kClassName) + " " + step + " error:" + e.what());
}

// The sample shows the same texts as the app's own session driver.
std::string SessionComponent::InitErrorMessage(const std::exception_ptr& error) {
  return SessionStartErrors::InitErrorMessage(error);
}

std::string SessionComponent::ConnectErrorMessage(const std::exception_ptr& error) {
  return SessionStartErrors::ConnectErrorMessage(error);
}

// Keep these values equal to the initialisers in the header. The per-object flags, such as
// isFirstConnect, are not touched; they start afresh with a new component.
void SessionComponent::ResetStatics() {
  isEnableMask = false;
  width = 10;
  flag = 1;
}

// --- Lifecycle --------------------------------------------------------------------------------------------

void SessionComponent::Awake() {
  // The string is the key the delayed calls use, so it must match the name given to Invoke in
  // Update and _QuitOnError.
  RegisterMethod("_DoQuit", &SessionComponent::_DoQuit);
  Engine::Current().screen().SetSleepTimeout(platform::engine::SleepTimeout::NeverSleep);
}

void SessionComponent::Update() {
  if (Engine::Current().input().GetKey(platform::engine::KeyCode::Escape)) Invoke("_DoQuit", kQuitDelay);
  // The task queue runs ahead of the session update, so continuations that are ready, such as an
  // answered permission request, take effect before this frame's update.
  OrvaneARSDK::AsyncTask<>::Update();
  ARSession::Update();
}

void SessionComponent::OnGUI() {
  const float screenHeight = static_cast<float>(Engine::Current().screen().height());
  // On a screen 1920 pixels high the rectangle starts at y = 1820 and, being 200 high, reaches
  // past the screen's edge. The label is drawn at every call; until _QuitOnError sets a message
  // its text is empty.
  platform::render::GuiLabels::Label(platform::engine::Rect(0.0f, screenHeight - 100.0f, 200.0f, 200.0f),
                                     errorMessage, 45, platform::engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

void SessionComponent::OnApplicationPause(bool paused) {
  try {
    if (paused) {
      ARSession::Pause();
    } else {
      Resume();
    }
  } catch (const std::exception& e) {
    // Both directions arrive through this one callback, so the step name is chosen from the flag
    // to tell a failed pause from a failed resume in the log.
    LogStepError(paused ? "OnApplicationPause" : "OnApplicationResume", e);
  }
}

void SessionComponent::Resume() {
  if (!isSessionCreated) Init();
  // Set when opening the session failed in _ConnectToService. Nothing in this class clears it, so
  // later resumes also stop here while the delayed quit is under way.
  if (isErrorHappendWhenInit) return;
  try {
    ARSession::Resume();
  } catch (const OrvaneARSDK::ARCameraPermissionDeniedException&) {
    OrvaneARSDK::ARDebug::LogError("camera permission is denied");
    // Only a denied camera permission ends the app from here; other exceptions leave Resume and
    // are logged by OnApplicationPause if they derive from std::exception.
    _QuitOnError(kCameraPermissionMessage);
  }
}

void SessionComponent::OnApplicationQuit() {
  try {
    ARSession::Stop();
    // With both flags back at their start values a later resume runs Init and connects again. They
    // change only after Stop has returned; if it throws, the object still counts as having a
    // session.
    isFirstConnect = true;
    isSessionCreated = false;
  } catch (const std::exception& e) {
    LogStepError("OnApplicationQuit", e);
  }
}

void SessionComponent::_DoQuit() {
  Engine::Current().lifecycle().RequestQuit();
}

// OnGUI shows the text during the 0.5 s before _DoQuit runs. A second failure within that time
// replaces the first message.
void SessionComponent::_QuitOnError(const std::string& message) {
  errorMessage = message;
  Invoke("_DoQuit", kQuitDelay);
}

// --- Start sequence ---------------------------------------------------------------------------------------

void SessionComponent::Init() {
  const auto ability = OrvaneARSDK::TrevanesSelector::Instance().CheckDeviceExecuteAbility();
  if (!OrvaneARSDK::HasEngine(ability, OrvaneARSDK::TrevanesAvaliblity::ORVANE_TREVANE)) {
    _QuitOnError("This device does not support Trevane. Exit.");
    return;
  }
  OrvaneARSDK::TrevanesSelector::Instance().SetTrevane(OrvaneARSDK::TrevanesType::ORVANE_TREVANE);
  OrvaneARSDK::ARInstallStatus status;
  try {
    // The argument is true until a request has been answered with INSTALL_REQUESTED, and false on
    // the later passes through Init.
    status = OrvaneARSDK::TrevanesApk::Instance().RequestInstall(!installRequested);
  } catch (...) {
    const std::string message = InitErrorMessage(std::current_exception());
    // An empty message marks an error with no text for the user. The bare throw passes on the
    // original exception, which for a call coming from Resume ends in OnApplicationPause's
    // handler.
    if (message.empty()) throw;
    _QuitOnError(message);
    return;
  }
  // The sequence pauses here: isSessionCreated is still false, so the next resume enters Init
  // again and goes on once the status is INSTALLED.
  if (status == OrvaneARSDK::ARInstallStatus::INSTALL_REQUESTED) {
    installRequested = true;
    return;
  }
  if (status == OrvaneARSDK::ARInstallStatus::INSTALLED && isFirstConnect) {
    _Connect();
    ARSession::SetSlamStateCallback([](int slamState) { flag = slamState; });
    ARSession::SetOnlineCameraIntrinsicsCallback(
        [](OrvaneARSDK::ARCameraIntrinsics intrinsics) { width = intrinsics.ARImageDimensions[0]; });
    // Cleared even when _Connect is still waiting for the permission answer, so another Init in
    // the meantime does not start a second connect; the pending task's continuation finishes the
    // first.
    isFirstConnect = false;
  }
  if (Config) isEnableMask = Config->EnableMask;
}

void SessionComponent::_Connect() {
  if (OrvaneARSDK::AndroidPermissionsRequest::IsPermissionGranted("android.permission.CAMERA")) {
    _ConnectToService();
    return;
  }
  auto task = OrvaneARSDK::AndroidPermissionsRequest::RequestPermission({"android.permission.CAMERA"});
  if (!task) return;  // a request is already pending; its answer continues the sequence
  // The answer can come after the component is gone. The handle then yields null and the
  // continuation ends, where a captured raw pointer would dangle.
  platform::engine::Handle<SessionComponent> self(this);
  task->ThenAction([self](OrvaneARSDK::AndroidPermissionsRequestResult result) {
    SessionComponent* component = self.get();
    if (component == nullptr) return;
    if (result.IsAllGranted()) {
      component->_ConnectToService();
      return;
    }
    OrvaneARSDK::ARDebug::LogError("connection failed because a needed permission was rejected.");
    component->_QuitOnError(kCameraPermissionMessage);
  });
}

void SessionComponent::_ConnectToService() {
  try {
    ARSession::CreateSession();
    // Set right after creation, before the steps that can still fail: a failure in configuring or
    // resuming must not make the next Resume create a second session.
    isSessionCreated = true;
    // The wish is read before the configuration is handed over, because the check below reads the
    // accepted items from the same object afterwards.
    const bool meshWanted = Config && Config->EnableMesh;
    if (Config) ARSession::Config(*Config);
    // A scene mesh asked for but not among the items the engine accepted cannot be served. (The mesh's own
    // bit is tested: the depth bit says nothing about the mesh.)
    if (meshWanted && (Config->GetConfigEnableItem() & OrvaneARSDK::ARConfigBase::EnableItem_Mesh) == 0)
      throw OrvaneARSDK::ARUnSupportedConfigurationException();
    ARSession::Resume();
    ARSession::SetCameraTextureNameAuto();
    auto& screen = Engine::Current().screen();
    ARSession::SetDisplayGeometry(screen.width(), screen.height());
  } catch (...) {
    const std::string message = SessionStartErrors::ReportConnectError(std::current_exception());
    if (message.empty()) throw;
    // Makes Resume return early, so it does not try to resume a session whose opening failed.
    isErrorHappendWhenInit = true;
    _QuitOnError(message);
  }
}

}  // namespace Common
