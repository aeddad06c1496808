// ARUnavailableDeviceNotCompatibleException: the device cannot run the tracking engine.
#pragma once

#include "sdk/ARUnavailableException.h"

namespace OrvaneARSDK {

// Derives from ARUnavailableException, so one handler for that base covers this case together with
// its sibling types; message and inner exception are forwarded and nothing is added.
class ARUnavailableDeviceNotCompatibleException : public ARUnavailableException {
 public:
  ARUnavailableDeviceNotCompatibleException() = default;
  explicit ARUnavailableDeviceNotCompatibleException(const std::string& message)
      : ARUnavailableException(message) {}
  ARUnavailableDeviceNotCompatibleException(const std::string& message, std::exception_ptr inner)
      : ARUnavailableException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
