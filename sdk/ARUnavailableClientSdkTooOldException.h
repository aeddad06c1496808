// ARUnavailableClientSdkTooOldException: this SDK is too old for the tracking service.
#pragma once

#include "sdk/ARUnavailableException.h"

namespace OrvaneARSDK {

class ARUnavailableClientSdkTooOldException : public ARUnavailableException {
 public:
  ARUnavailableClientSdkTooOldException() = default;
  explicit ARUnavailableClientSdkTooOldException(const std::string& message)
      : ARUnavailableException(message) {}
  ARUnavailableClientSdkTooOldException(const std::string& message, std::exception_ptr inner)
      : ARUnavailableException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
