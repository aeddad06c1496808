// ARUnavailableConnectServerTimeOutException: the tracking service could not reach its server in time.
#pragma once

#include "sdk/ARUnavailableException.h"

namespace OrvaneARSDK {

class ARUnavailableConnectServerTimeOutException : public ARUnavailableException {
 public:
  ARUnavailableConnectServerTimeOutException() = default;
  explicit ARUnavailableConnectServerTimeOutException(const std::string& message)
      : ARUnavailableException(message) {}
  ARUnavailableConnectServerTimeOutException(const std::string& message, std::exception_ptr inner)
      : ARUnavailableException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
