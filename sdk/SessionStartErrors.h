// SessionStartErrors: the user-visible reasons for the errors that end a session driver's start sequence
// (device check and install request; creating, configuring and opening the session), shared by the sample
// scenes' driver and the app's own. An error that is not a start error gives "" and goes up to the caller.
// Any thread (pure functions; ReportConnectError writes one engine-log line).
#pragma once

#include <exception>
#include <string>

namespace Common {

class SessionStartErrors {
 public:
  static constexpr const char* kCameraPermissionMessage = "This app require camera permission";

  // The reason for a failure of the device check or the install request; "" for any other error.
  static std::string InitErrorMessage(const std::exception_ptr& error);
  // The same for a failure while creating, configuring and opening the session.
  static std::string ConnectErrorMessage(const std::exception_ptr& error);
  // ConnectErrorMessage, and for a denied camera permission also its error-log line: what a connect step does
  // with a failure before it quits. "" (nothing logged) for an error that goes up to the caller.
  static std::string ReportConnectError(const std::exception_ptr& error);
};

}  // namespace Common
