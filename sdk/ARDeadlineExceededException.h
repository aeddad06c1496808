// ARDeadlineExceededException: the object's native data is gone (released).
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

class ARDeadlineExceededException : public ApplicationException {
 public:
  ARDeadlineExceededException() = default;
};

}  // namespace OrvaneARSDK
