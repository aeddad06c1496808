// ARFatalException: an unexpected engine answer.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

// Gives fatal engine answers a type of their own that a catch clause can single out, adding no
// state to ApplicationException, which receives the message and the inner exception.
class ARFatalException : public ApplicationException {
 public:
  ARFatalException() = default;
  explicit ARFatalException(const std::string& message) : ApplicationException(message) {}
  ARFatalException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
