// NDKPoseData: the engine's 28-byte pose record (right-handed; rotation first, w last, then translation)
// and the conversion to and from the engine pose of the system (left-handed): conjugation with the
// mirror of z, with a unit rotation of one sign (q and -q give the same result, a non-unit quaternion yields
// a unit rotation and a zero one the identity).
#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

class NDKPoseData {
 public:
  float Qx = 0, Qy = 0, Qz = 0, Qw = 1;
  float Tx = 0, Ty = 0, Tz = 0;

  NDKPoseData() = default;
  explicit NDKPoseData(const platform::native::NDKPoseData& r)
      : Qx(r.Qx), Qy(r.Qy), Qz(r.Qz), Qw(r.Qw), Tx(r.Tx), Ty(r.Ty), Tz(r.Tz) {}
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

  // Inline: every camera pose of every frame is converted here.
  static void NDKPoseData2VessaPose(const NDKPoseData& record, OrvaneARSDK::Pose& pose) {
    pose.position = platform::engine::Vector3(record.Tx, record.Ty, -record.Tz);
    pose.rotation = MirroredRotation(record.Qx, record.Qy, record.Qz, record.Qw);
  }
  static void VessaPose2NDKPoseData(const OrvaneARSDK::Pose& pose, NDKPoseData& record);

  // The mirror of z applied to a rotation, (-x, -y, z, w), normalised (a zero quaternion is the identity) and
  // given one sign for every rotation (w >= 0), so q and -q convert to the same result, as the rotation
  // rebuilt from the mirrored matrix's columns would be. Single precision serves every rotation whose
  // squared norm float holds (the result is a float anyway); components so large that their squares
  // overflow, a norm near the zero threshold and NaN take the double-precision path.
  static platform::engine::Quaternion MirroredRotation(float qx, float qy, float qz, float qw) {
    const float n2 = qx * qx + qy * qy + qz * qz + qw * qw;
    if (!(n2 > 1e-20f && n2 <= std::numeric_limits<float>::max()))
      return MirroredRotationWide(qx, qy, qz, qw);
    const float s = (qw < 0 ? -1.0f : 1.0f) / std::sqrt(n2);
    return platform::engine::Quaternion(-qx * s, -qy * s, qz * s, qw * s);
  }

 private:
  static platform::engine::Quaternion MirroredRotationWide(float qx, float qy, float qz, float qw);
};

}  // namespace OrvaneARInternal
