// ARMissingGlContextException: no graphics context for the engine.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

// Gives the missing graphics context its own type, so callers can catch it apart from other
// errors, while message and inner exception go to ApplicationException.
class ARMissingGlContextException : public ApplicationException {
 public:
  ARMissingGlContextException() = default;
  explicit ARMissingGlContextException(const std::string& message) : ApplicationException(message) {}
  ARMissingGlContextException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
