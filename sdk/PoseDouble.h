// PoseDouble: a double-precision pose as the engine stores it: position (Tx, Ty, Tz) and rotation
// (Qx, Qy, Qz, Qw), without a change of frame. Empty arrays mean "no pose".
#pragma once

#include <vector>

namespace OrvaneARSDK {

struct PoseDouble {
  std::vector<double> position;  // 3 values, or none
  std::vector<double> rotation;  // 4 values, or none
};

}  // namespace OrvaneARSDK
