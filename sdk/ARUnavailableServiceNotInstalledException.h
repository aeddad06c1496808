// ARUnavailableServiceNotInstalledException: the tracking service is not installed.
#pragma once

#include "sdk/ARUnavailableException.h"

namespace OrvaneARSDK {

// Message and inner error live in ApplicationException, so a handler that catches by base
// reference still reads both; catching by base value would slice this type off.
class ARUnavailableServiceNotInstalledException : public ARUnavailableException {
 public:
  ARUnavailableServiceNotInstalledException() = default;
  explicit ARUnavailableServiceNotInstalledException(const std::string& message)
      : ARUnavailableException(message) {}
  ARUnavailableServiceNotInstalledException(const std::string& message, std::exception_ptr inner)
      : ARUnavailableException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
