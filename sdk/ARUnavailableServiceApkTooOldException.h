// ARUnavailableServiceApkTooOldException: the installed tracking service is too old.
#pragma once

#include "sdk/ARUnavailableException.h"

namespace OrvaneARSDK {

// Adds no state of its own. It derives from ARUnavailableException, so a handler for that type
// placed first would take this error before a handler for this one.
class ARUnavailableServiceApkTooOldException : public ARUnavailableException {
 public:
  ARUnavailableServiceApkTooOldException() = default;
  explicit ARUnavailableServiceApkTooOldException(const std::string& message)
      : ARUnavailableException(message) {}
  ARUnavailableServiceApkTooOldException(const std::string& message, std::exception_ptr inner)
      : ARUnavailableException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
