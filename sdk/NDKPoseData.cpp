// The native pose record <-> system pose conversion, in double precision: S * TRS(t, q) * S^-1 with S the
// mirror of z, position from the last column, rotation rebuilt from the forward and up columns.
#include "sdk/NDKPoseData.h"

#include <array>
#include <cmath>

#include "sdk/ARDebug.h"

namespace OrvaneARInternal {

using platform::engine::Quaternion;
using platform::engine::Vector3;

namespace {

// Double-precision 4x4 on column vectors: m[row][col], translation in column 3.
using Mat4 = std::array<std::array<double, 4>, 4>;
using Vec3d = std::array<double, 3>;

Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k)
        s += a[i][k] * b[k][j];
      r[i][j] = s;
    }
  return r;
}

// TRS(t, q, (1, 1, 1)) with the quaternion taken as it comes (a non-unit quaternion scales the rotation part;
// the look rotation below rebuilds a unit rotation from the directions alone).
Mat4 Trs(double tx, double ty, double tz, double x, double y, double z, double w) {
  const double xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
  const double wx = w * x, wy = w * y, wz = w * z;
  return Mat4{{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy), tx},
               {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx), ty},
               {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy), tz},
               {0, 0, 0, 1}}};
}

Mat4 Scale(double sx, double sy, double sz) {
  return Mat4{{{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}, {0, 0, 0, 1}}};
}

Vec3d Cross(const Vec3d& a, const Vec3d& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Norm(const Vec3d& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The rotation whose z axis points along forward and whose y axis lies in the plane of forward and up, on the
// side of up. Identity for a zero forward; for an up parallel to forward, the shortest turn of z onto
// forward.
Quaternion LookRotation(const Vec3d& forward, const Vec3d& up) {
  const double fn = Norm(forward);
  if (!(fn > 1e-12)) return Quaternion::identity();
  const Vec3d z{forward[0] / fn, forward[1] / fn, forward[2] / fn};
  Vec3d x = Cross(up, z);
  double xn = Norm(x);
  if (!(xn > 1e-12)) {
    // Up along forward: pick any axis perpendicular to forward.
    x = Cross(std::abs(z[1]) < 0.9 ? Vec3d{0, 1, 0} : Vec3d{1, 0, 0}, z);
    xn = Norm(x);
  }
  x = {x[0] / xn, x[1] / xn, x[2] / xn};
  const Vec3d y = Cross(z, x);
  // Rotation matrix with columns x, y, z to a quaternion (the branch of the largest component).
  const double m00 = x[0], m11 = y[1], m22 = z[2];
  double qx, qy, qz, qw;
  const double trace = m00 + m11 + m22;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    qw = 0.25 * s;
    qx = (y[2] - z[1]) / s;
    qy = (z[0] - x[2]) / s;
    qz = (x[1] - y[0]) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    qw = (y[2] - z[1]) / s;
    qx = 0.25 * s;
    qy = (y[0] + x[1]) / s;
    qz = (z[0] + x[2]) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    qw = (z[0] - x[2]) / s;
    qx = (y[0] + x[1]) / s;
    qy = 0.25 * s;
    qz = (z[1] + y[2]) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
    qw = (x[1] - y[0]) / s;
    qx = (z[0] + x[2]) / s;
    qy = (z[1] + y[2]) / s;
    qz = 0.25 * s;
  }
  // One sign for every rotation (w >= 0), so q and -q convert to the same result.
  if (qw < 0) qx = -qx, qy = -qy, qz = -qz, qw = -qw;
  const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  return Quaternion(static_cast<float>(qx / n), static_cast<float>(qy / n), static_cast<float>(qz / n),
                    static_cast<float>(qw / n));
}

// S * TRS(t, q, 1) * S^-1 with S the mirror of z; the position and the look rotation of the result.
void Mirror(double tx, double ty, double tz, double qx, double qy, double qz, double qw, Vector3& position,
            Quaternion& rotation) {
  const Mat4 m = Trs(tx, ty, tz, qx, qy, qz, qw);
  const Mat4 s = Scale(1, 1, -1);
  const Mat4 sInverse = Scale(1 / s[0][0], 1 / s[1][1], 1 / s[2][2]);  // the inverse of a diagonal matrix
  const Mat4 mirrored = Multiply(Multiply(s, m), sInverse);
  position = Vector3(static_cast<float>(mirrored[0][3]), static_cast<float>(mirrored[1][3]),
                     static_cast<float>(mirrored[2][3]));
  rotation = LookRotation({mirrored[0][2], mirrored[1][2], mirrored[2][2]},
                          {mirrored[0][1], mirrored[1][1], mirrored[2][1]});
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
