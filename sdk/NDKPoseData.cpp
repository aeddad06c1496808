// The native pose record <-> system pose conversion: the mirror of z applied to the pose, in closed form
// (it is read for every camera pose of every frame): S * TRS(t, q) * S^-1 with S the mirror of z changes the
// sign of the position's z and turns q into (-x, -y, z, w). The common case is inline in the header.
#include "sdk/NDKPoseData.h"

#include <cmath>

#include "sdk/ARDebug.h"

namespace OrvaneARInternal {

using platform::engine::Quaternion;

Quaternion NDKPoseData::MirroredRotationWide(float qx, float qy, float qz, float qw) {
  const double n2 = double(qx) * qx + double(qy) * qy + double(qz) * qz + double(qw) * qw;
  if (!(n2 > 1e-24)) return Quaternion::identity();
  const double s = (qw < 0 ? -1.0 : 1.0) / std::sqrt(n2);
  return Quaternion(static_cast<float>(-qx * s), static_cast<float>(-qy * s), static_cast<float>(qz * s),
                    static_cast<float>(qw * s));
}

void NDKPoseData::VessaPose2NDKPoseData(const OrvaneARSDK::Pose& pose, NDKPoseData& record) {
  // The mirror is its own inverse: the same conversion serves both ways.
  const Quaternion rotation =
      MirroredRotation(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
  record.Qx = rotation.x;
  record.Qy = rotation.y;
  record.Qz = rotation.z;
  record.Qw = rotation.w;
  record.Tx = pose.position.x;
  record.Ty = pose.position.y;
  record.Tz = -pose.position.z;
}

std::string NDKPoseData::ToString() const {
  using OrvaneARSDK::ARDebug;
  return ARDebug::Format("tx:{0}, ty:{1}, tz{2}, qw{3}, qx{4}, qy{5}, qz{6}",
                         {ARDebug::Text(Tx), ARDebug::Text(Ty), ARDebug::Text(Tz), ARDebug::Text(Qw),
                          ARDebug::Text(Qx), ARDebug::Text(Qy), ARDebug::Text(Qz)});
}

}  // namespace OrvaneARInternal
