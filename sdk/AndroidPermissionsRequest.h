// AndroidPermissionsRequest: runtime permissions through the host's permission class
// "com.orvane.zoar.VessaAndroidPermissions". The answer arrives on the host's thread through this class's
// proxy of "com.orvane.zoar.VessaAndroidPermissions$IPermissionRequestResult" and completes the pending task
// there; the task's continuations run on the main thread through AsyncTask<>. One request at a time.
// IsPermissionGranted and RequestPermission: main thread; OnRequestPermissionsResult: the host's answer
// thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/AndroidPermissionsRequestResult.h"
#include "sdk/AsyncTask.h"

namespace platform::host {
class HostObject;
class HostProxy;
}  // namespace platform::host

namespace OrvaneARSDK {

class AndroidPermissionsRequest {
 public:
  static constexpr const char* kPermissionClassName = "com.orvane.zoar.VessaAndroidPermissions";
  static constexpr const char* kResultInterfaceName =
      "com.orvane.zoar.VessaAndroidPermissions$IPermissionRequestResult";

  // The permission object's answer for the current activity; false (with an error line) when the host cannot
  // be asked (no permission class, no activity).
  static bool IsPermissionGranted(const std::string& permissionName);
  // Starts a request and returns its task; while one is pending, logs "Do not make simultaneous permission
  // requests." and returns nullptr. A host call that fails clears the pending request and rethrows.
  static std::shared_ptr<AsyncTask<AndroidPermissionsRequestResult>> RequestPermission(
      const std::vector<std::string>& permissionNames);
  // The host's answer text, e.g. ["android.permission.CAMERA:1","android.permission.RECORD_AUDIO:0"].
  // Completes the pending request; an empty or unreadable text completes it as not granted (no Results).
  // Without a pending request only an error line is written.
  static void OnRequestPermissionsResult(const std::string& permissionRequestResults);
  // The entries of an answer text; nullopt when it is empty or does not follow the format.
  static std::optional<std::vector<AndroidPermissionsRequestResult::PermissionResult>> ParseResults(
      std::string_view text);
  // True while a request waits for its answer.
  static bool HasPendingRequest();
  // Forgets the host objects and any pending request (a new host app; tests).
  static void Reset();

 private:
  static std::shared_ptr<platform::host::HostObject> PermissionObject();
  static std::shared_ptr<platform::host::HostProxy> Proxy();

  static std::mutex s_mutex;
  static std::shared_ptr<platform::host::HostProxy> m_instance;
  static std::shared_ptr<platform::host::HostObject> m_permissionRequestInJava;
  static std::shared_ptr<AsyncTask<AndroidPermissionsRequestResult>> m_currentRequest;
  static AsyncTask<AndroidPermissionsRequestResult>::CompletionAction m_onPermissionsRequestFinished;
};

}  // namespace OrvaneARSDK
