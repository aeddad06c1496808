// ARUnSupportedConfigurationException: the engine refused the configuration.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

// Lets callers tell a refused configuration from other ApplicationException errors by its type;
// the constructors only forward the message and the inner exception, which is moved to the base.
class ARUnSupportedConfigurationException : public ApplicationException {
 public:
  ARUnSupportedConfigurationException() = default;
  explicit ARUnSupportedConfigurationException(const std::string& message) : ApplicationException(message) {}
  ARUnSupportedConfigurationException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
