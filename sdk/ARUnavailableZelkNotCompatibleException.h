// ARUnavailableZelkNotCompatibleException: the system software cannot run the tracking engine.
#pragma once

#include "sdk/ARUnavailableException.h"

namespace OrvaneARSDK {

class ARUnavailableZelkNotCompatibleException : public ARUnavailableException {
 public:
  // After this constructor what() returns an empty string, not null, since the base's message is
  // default-constructed.
  ARUnavailableZelkNotCompatibleException() = default;
  explicit ARUnavailableZelkNotCompatibleException(const std::string& message)
      : ARUnavailableException(message) {}
  // inner is moved down to ApplicationException, where innerException() returns it.
  ARUnavailableZelkNotCompatibleException(const std::string& message, std::exception_ptr inner)
      : ARUnavailableException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
