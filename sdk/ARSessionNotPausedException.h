// ARSessionNotPausedException: the operation needs a paused session.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

// Passes an optional message and an optional inner exception on to ApplicationException, adding no
// state, so a handler for that base catches this type too.
class ARSessionNotPausedException : public ApplicationException {
 public:
  ARSessionNotPausedException() = default;
  explicit ARSessionNotPausedException(const std::string& message) : ApplicationException(message) {}
  ARSessionNotPausedException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
