// NDKPoseData: the engine's 28-byte pose record (right-handed; rotation first, w last, then translation)
// and the conversion to and from the engine pose of the system (left-handed): conjugation with the
// mirror of z, with a unit rotation of one sign (q and -q give the same result, a non-unit quaternion yields
// a unit rotation and a zero one the identity).
#pragma once

#include <string>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

class NDKPoseData {
 public:
  float Qx = 0, Qy = 0, Qz = 0, Qw = 1;
  float Tx = 0, Ty = 0, Tz = 0;

  NDKPoseData() = default;
  explicit NDKPoseData(const platform::native::NDKPoseData& raw);
  // The record of an engine pose.
  explicit NDKPoseData(const OrvaneARSDK::Pose& pose) { VessaPose2NDKPoseData(pose, *this); }

  platform::native::NDKPoseData raw() const { return {Qx, Qy, Qz, Qw, Tx, Ty, Tz}; }
  // The record of the identity pose (its own mirror), for the poses the engine fills in.
  static constexpr platform::native::NDKPoseData kIdentityRaw{0, 0, 0, 1, 0, 0, 0};
  OrvaneARSDK::Pose ToVessaPose() const {
    OrvaneARSDK::Pose pose;
    NDKPoseData2VessaPose(*this, pose);
    return pose;
  }
  // "tx:{0}, ty:{1}, tz{2}, qw{3}, qx{4}, qy{5}, qz{6}".
  std::string ToString() const;

  static void NDKPoseData2VessaPose(const NDKPoseData& record, OrvaneARSDK::Pose& pose);
  static void VessaPose2NDKPoseData(const OrvaneARSDK::Pose& pose, NDKPoseData& record);
};

}  // namespace OrvaneARInternal
