// ARNotYetAvailableException: the data is not available in the session's state.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

class ARNotYetAvailableException : public ApplicationException {
 public:
  ARNotYetAvailableException() = default;
};

}  // namespace OrvaneARSDK
