// ARUnavailableUserDeclinedInstallationException: the user declined to install the tracking service.
#pragma once

#include "sdk/ARUnavailableException.h"

namespace OrvaneARSDK {

// A separate type rather than a code: callers tell a user's refusal from a missing or outdated
// service by the catch clause alone, which must come before one for ARUnavailableException.
class ARUnavailableUserDeclinedInstallationException : public ARUnavailableException {
 public:
  ARUnavailableUserDeclinedInstallationException() = default;
  explicit ARUnavailableUserDeclinedInstallationException(const std::string& message)
      : ARUnavailableException(message) {}
  ARUnavailableUserDeclinedInstallationException(const std::string& message, std::exception_ptr inner)
      : ARUnavailableException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
