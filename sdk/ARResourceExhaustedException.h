// ARResourceExhaustedException: the engine ran out of a resource.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

class ARResourceExhaustedException : public ApplicationException {
 public:
  ARResourceExhaustedException() = default;
};

}  // namespace OrvaneARSDK
