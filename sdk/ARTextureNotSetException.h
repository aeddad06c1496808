// ARTextureNotSetException: the camera texture was not handed to the engine.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

class ARTextureNotSetException : public ApplicationException {
 public:
  ARTextureNotSetException() = default;
  explicit ARTextureNotSetException(const std::string& message) : ApplicationException(message) {}
  ARTextureNotSetException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
