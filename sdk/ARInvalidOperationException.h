// ARInvalidOperationException: the operation is not valid now.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

class ARInvalidOperationException : public ApplicationException {
 public:
  ARInvalidOperationException() = default;
};

}  // namespace OrvaneARSDK
