// ARSessionPausedException: the operation needs a running session.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

// Differs from its ApplicationException base by type alone, which lets a caller catch this state
// error separately; message and inner exception are stored by the base.
class ARSessionPausedException : public ApplicationException {
 public:
  ARSessionPausedException() = default;
  explicit ARSessionPausedException(const std::string& message) : ApplicationException(message) {}
  ARSessionPausedException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
