// ARUnavailableException: the tracking service cannot run; base of the seven unavailable errors.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

class ARUnavailableException : public ApplicationException {
 public:
  ARUnavailableException() = default;
  explicit ARUnavailableException(const std::string& message) : ApplicationException(message) {}
  ARUnavailableException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
