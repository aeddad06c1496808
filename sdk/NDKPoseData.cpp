// The native pose record <-> system pose conversion: the mirror of z applied to the pose, in closed form
// (it is read for every camera pose of every frame).
#include "sdk/NDKPoseData.h"

#include <cmath>
#include <limits>

#include "sdk/ARDebug.h"

namespace OrvaneARInternal {

using platform::engine::Quaternion;
using platform::engine::Vector3;

namespace {

// S * TRS(t, q) * S^-1 with S the mirror of z, in closed form: the position's z changes sign, and the
// mirrored rotation of q is (-x, -y, z, w). The rotation is normalised (a zero quaternion is the identity)
// and given one sign for every rotation (w >= 0), so q and -q convert to the same result, as the rotation
// rebuilt from the mirrored matrix's columns would be.
void Mirror(float tx, float ty, float tz, float qx, float qy, float qz, float qw, Vector3& position,
            Quaternion& rotation) {
  position = Vector3(tx, ty, -tz);
  // Single precision serves every rotation whose squared norm float holds: the result is a float anyway.
  // Components so large that their squares overflow, or a norm near the zero threshold, take the double
  // path below, which also answers NaN with the identity.
  const float f2 = qx * qx + qy * qy + qz * qz + qw * qw;
  if (f2 > 1e-20f && f2 <= std::numeric_limits<float>::max()) {
    const float fs = (qw < 0 ? -1.0f : 1.0f) / std::sqrt(f2);
    rotation = Quaternion(-qx * fs, -qy * fs, qz * fs, qw * fs);
    return;
  }
  const double n2 = double(qx) * qx + double(qy) * qy + double(qz) * qz + double(qw) * qw;
  if (!(n2 > 1e-24)) {
    rotation = Quaternion::identity();
    return;
  }
  const double s = (qw < 0 ? -1.0 : 1.0) / std::sqrt(n2);
  rotation = Quaternion(static_cast<float>(-qx * s), static_cast<float>(-qy * s), static_cast<float>(qz * s),
                        static_cast<float>(qw * s));
}

}  // namespace

NDKPoseData::NDKPoseData(const platform::native::NDKPoseData& r)
    : Qx(r.Qx), Qy(r.Qy), Qz(r.Qz), Qw(r.Qw), Tx(r.Tx), Ty(r.Ty), Tz(r.Tz) {}

void NDKPoseData::NDKPoseData2VessaPose(const NDKPoseData& record, OrvaneARSDK::Pose& pose) {
  Mirror(record.Tx, record.Ty, record.Tz, record.Qx, record.Qy, record.Qz, record.Qw, pose.position,
         pose.rotation);
}

void NDKPoseData::VessaPose2NDKPoseData(const OrvaneARSDK::Pose& pose, NDKPoseData& record) {
  Vector3 position;
  Quaternion rotation;
  Mirror(pose.position.x, pose.position.y, pose.position.z, pose.rotation.x, pose.rotation.y, pose.rotation.z,
         pose.rotation.w, position, rotation);
  record.Qx = rotation.x;
  record.Qy = rotation.y;
  record.Qz = rotation.z;
  record.Qw = rotation.w;
  record.Tx = position.x;
  record.Ty = position.y;
  record.Tz = position.z;
}

std::string NDKPoseData::ToString() const {
  using OrvaneARSDK::ARDebug;
  return ARDebug::Format("tx:{0}, ty:{1}, tz{2}, qw{3}, qx{4}, qy{5}, qz{6}",
                         {ARDebug::Text(Tx), ARDebug::Text(Ty), ARDebug::Text(Tz), ARDebug::Text(Qw),
                          ARDebug::Text(Qx), ARDebug::Text(Qy), ARDebug::Text(Qz)});
}

}  // namespace OrvaneARInternal
