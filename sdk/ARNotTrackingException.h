// ARNotTrackingException: the engine is not tracking.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

// Lets callers catch the not-tracking case by type, apart from other errors, and leaves storing
// the message and inner exception to ApplicationException.
class ARNotTrackingException : public ApplicationException {
 public:
  ARNotTrackingException() = default;
  explicit ARNotTrackingException(const std::string& message) : ApplicationException(message) {}
  ARNotTrackingException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
