// NDKPoseDoubleData: the engine's 56-byte double pose record (the seven fields of NDKPoseData as float64).
#pragma once

#include "sdk/PoseDouble.h"

namespace OrvaneARInternal {

class NDKPoseDoubleData {
 public:
  double Qx = 0, Qy = 0, Qz = 0, Qw = 0;
  double Tx = 0, Ty = 0, Tz = 0;

  // position = [Tx, Ty, Tz], rotation = [Qx, Qy, Qz, Qw], as stored.
  OrvaneARSDK::PoseDouble ToPoseDouble() const { return {{Tx, Ty, Tz}, {Qx, Qy, Qz, Qw}}; }
};

}  // namespace OrvaneARInternal
