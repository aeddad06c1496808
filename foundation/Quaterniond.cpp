/*
 * Builds, converts, applies and interpolates rotations held as double-precision quaternions.
 * Several conversions go through a matrix: Euler angles are read from QuaternionToMatrix, and a
 * look rotation is first built as three axes and then passed to MatrixToQuaternion. The clamped
 * interpolations and RotateTowards only prepare t and leave the work to the unclamped versions.
 * The rotation formulas expect unit quaternions and do not normalise their input. Angles are in
 * degrees except in MatrixToEuler, which returns radians.
 */
#include "foundation/Quaterniond.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "foundation/DoubleText.h"
#include "foundation/Matrix4x4d.h"

namespace {
constexpr double kRadToDeg = 57.29577951308232;

// The length must not be zero; there is no check before the division.
Quaterniond Normalized(const Quaterniond& q) {
  double length = std::sqrt(Quaterniond::Dot(q, q));
  return q / length;
}
}  // namespace

double Quaterniond::operator[](int index) const {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      throw std::out_of_range("Invalid Quaterniond index!");
  }
}

// Returns a reference so that MatrixToQuaternion can write the vector part by computed index (0 x,
// 1 y, 2 z).
double& Quaterniond::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      throw std::out_of_range("Invalid Quaterniond index!");
  }
}

// Applies the same coefficients as QuaternionToMatrix without building the matrix. For 90 degrees
// about y, q is about (0, 0.707, 0, 0.707), so yy = wy = 1 and (0, 0, 1) becomes (1, 0, 0).
Vector3d operator*(const Quaterniond& q, const Vector3d& v) {
  double x2 = q.x * 2.0, y2 = q.y * 2.0, z2 = q.z * 2.0;
  double xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  double xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  double wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  return {(1.0 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
          (xy + wz) * v.x + (1.0 - (xx + zz)) * v.y + (yz - wx) * v.z,
          (xz - wy) * v.x + (yz + wx) * v.y + (1.0 - (xx + yy)) * v.z};
}

// The absolute value makes q and -q, which are the same rotation, 0 degrees apart and limits the
// result to 0..180. The min keeps rounding above 1 out of acos. A dot product of 0.7071 gives 2 *
// 45 = 90.
double Quaterniond::Angle(const Quaterniond& a, const Quaterniond& b) {
  return 2.0 * std::acos(std::min(std::abs(Dot(a, b)), 1.0)) * kRadToDeg;
}

Quaterniond Quaterniond::Euler(double xDeg, double yDeg, double zDeg) {
  // Dividing by 360 instead of 180 gives the half angle in radians: 90 degrees becomes pi / 4.
  double hx = xDeg * std::numbers::pi / 360.0;
  double hy = yDeg * std::numbers::pi / 360.0;
  double hz = zDeg * std::numbers::pi / 360.0;
  Quaterniond qx{std::sin(hx), 0.0, 0.0, std::cos(hx)};
  Quaterniond qy{0.0, std::sin(hy), 0.0, std::cos(hy)};
  Quaterniond qz{0.0, 0.0, std::sin(hz), std::cos(hz)};
  // The order matters: z is applied first, then x, then y. MatrixToEuler assumes the same order,
  // so the two must change together.
  return qy * qx * qz;
}

Vector3d Quaterniond::eulerAngles() const {
  return MatrixToEuler(QuaternionToMatrix(*this)) * kRadToDeg;
}

Vector3d Quaterniond::MatrixToEuler(const Matrix4x4d& m) {
  Vector3d v;
  // In this rotation order m12 is -sin(x). Strictly between -1 and 1, cos(x) is not zero and both
  // atan2 calls can separate y from z.
  if (m.m12 < 1.0 && m.m12 > -1.0) {
    v = {std::asin(-m.m12), std::atan2(m.m02, m.m22), std::atan2(m.m10, m.m11)};
  } else if (m.m12 <= -1.0) {
    // With x at 90 degrees, y and z turn about the same line and only y - z can be recovered. z is
    // set to 0 and y takes it all: y = 50, z = 20 comes back as y = 30.
    v = {std::numbers::pi / 2.0, std::atan2(m.m01, m.m00), 0.0};
  } else {
    // With x at -90 degrees the matrix holds only y + z, so the same input comes back as y = 70, z
    // = 0.
    v = {-std::numbers::pi / 2.0, std::atan2(-m.m01, m.m00), 0.0};
  }
  for (int i = 0; i < 3; ++i) {
    // Moves negative angles into the positive turn, so -90 degrees is reported as 270. One
    // addition is enough because asin and atan2 return at least -pi.
    if (v[i] < 0.0) v[i] += 2.0 * std::numbers::pi;
    if (v[i] > 2.0 * std::numbers::pi) v[i] -= 2.0 * std::numbers::pi;
  }
  return v;
}

Matrix4x4d Quaterniond::QuaternionToMatrix(const Quaterniond& q) {
  // Starting from identity keeps the fourth row and column neutral, as only the 3x3 block is
  // written.
  Matrix4x4d m = Matrix4x4d::identity;
  m.m00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
  m.m01 = 2.0 * (q.x * q.y - q.w * q.z);
  m.m02 = 2.0 * (q.x * q.z + q.w * q.y);
  m.m10 = 2.0 * (q.x * q.y + q.w * q.z);
  m.m11 = 1.0 - 2.0 * (q.x * q.x + q.z * q.z);
  m.m12 = 2.0 * (q.y * q.z - q.w * q.x);
  m.m20 = 2.0 * (q.x * q.z - q.w * q.y);
  m.m21 = 2.0 * (q.y * q.z + q.w * q.x);
  m.m22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);
  return m;
}

Quaterniond Quaterniond::MatrixToQuaternion(const Matrix4x4d& m) {
  Quaterniond q;
  double trace = m.m00 + m.m11 + m.m22;
  // For a rotation matrix the trace is 4w² - 1, so a positive trace means w is large enough to
  // divide by. Identity has trace 3: s = 2, w = 1, and the differences give x = y = z = 0.
  if (trace > 0.0) {
    double s = std::sqrt(trace + 1.0);
    q.w = s * 0.5;
    s = 0.5 / s;
    q.x = (m.m21 - m.m12) * s;
    q.y = (m.m02 - m.m20) * s;
    q.z = (m.m10 - m.m01) * s;
  } else {
    // With w small, the largest diagonal entry selects the largest vector component, which keeps s
    // away from zero. A half turn about y has diagonal (-1, 1, -1): i = 1, j = 2, k = 0, s = 2 and
    // y = 1.
    static constexpr int kNext[3] = {1, 2, 0};
    int i = 0;
    if (m(1, 1) > m(0, 0)) i = 1;
    if (m(2, 2) > m(i, i)) i = 2;
    int j = kNext[i];
    int k = kNext[j];
    double s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0);
    q[i] = s * 0.5;
    s = 0.5 / s;
    q.w = (m(k, j) - m(j, k)) * s;
    q[j] = (m(j, i) + m(i, j)) * s;
    q[k] = (m(k, i) + m(i, k)) * s;
  }
  // Removes the length error left by rounding or by a matrix that is not exactly orthonormal.
  return Normalized(q);
}

// The view must not be zero or parallel to up, since both cross products and divisions depend on
// it. Up need not be perpendicular: y is recomputed from z and x. Only the 3x3 block is filled and
// m33 stays 0, which suffices for MatrixToQuaternion.
Matrix4x4d Quaterniond::LookRotationToMatrix(const Vector3d& view, const Vector3d& up) {
  Vector3d zAxis = view / view.magnitude();
  Vector3d xAxis = Vector3d::Cross(up, zAxis);
  xAxis = xAxis / xAxis.magnitude();
  Vector3d yAxis = Vector3d::Cross(zAxis, xAxis);
  Matrix4x4d m = Matrix4x4d::zero;
  m.m00 = xAxis.x;
  m.m10 = xAxis.y;
  m.m20 = xAxis.z;
  m.m01 = yAxis.x;
  m.m11 = yAxis.y;
  m.m21 = yAxis.z;
  m.m02 = zAxis.x;
  m.m12 = zAxis.y;
  m.m22 = zAxis.z;
  return m;
}

Quaterniond Quaterniond::LookRotation(const Vector3d& forward, const Vector3d& up) {
  return MatrixToQuaternion(LookRotationToMatrix(forward, up));
}

Quaterniond Quaterniond::AngleAxis(double angleDeg, const Vector3d& axis) {
  double h = angleDeg / 180.0 * std::numbers::pi / 2.0;
  Vector3d v = axis.normalized() * std::sin(h);
  return {v.x, v.y, v.z, std::cos(h)};
}

void Quaterniond::ToAngleAxis(double& angleDeg, Vector3d& axis) const {
  angleDeg = 2.0 * std::acos(w) * kRadToDeg;
  // At w = 1 the sine below is zero and the axis undefined, so a fixed axis is reported.
  if (angleDeg == 0.0) {
    axis = Vector3d::right;
    return;
  }
  // This is the sine of the half angle for a unit quaternion. A negative w gives more than 180
  // degrees: w = -0.5 yields 240.
  double s = std::sqrt(1.0 - w * w);
  axis = Vector3d{x, y, z} / s;
}

Quaterniond Quaterniond::LerpUnclamped(const Quaterniond& a, const Quaterniond& b, double t) {
  // Negating b when the dot product is negative keeps its rotation but takes the shorter arc.
  Quaterniond target = Dot(a, b) < 0.0 ? -b : b;
  return Normalized(a + (target - a) * t);
}

Quaterniond Quaterniond::Lerp(const Quaterniond& a, const Quaterniond& b, double t) {
  return LerpUnclamped(a, b, std::clamp(t, 0.0, 1.0));
}

Quaterniond Quaterniond::SlerpUnclamped(const Quaterniond& a, const Quaterniond& b, double t) {
  double cosine = Dot(a, b);
  Quaterniond target = b;
  if (cosine < 0.0) {
    cosine = -cosine;
    target = -b;
  }
  // Here sin(theta) would be zero, or acos out of its domain after rounding, so nearly equal
  // rotations are blended linearly.
  if (cosine >= 1.0) return LerpUnclamped(a, target, t);
  double theta = std::acos(cosine);
  // theta is half the angle between the rotations. For rotations 90 degrees apart and t = 0.5,
  // both weights are sin(22.5°) / sin(45°), about 0.541. The result is not renormalised.
  return (a * std::sin((1.0 - t) * theta) + target * std::sin(t * theta)) / std::sin(theta);
}

Quaterniond Quaterniond::Slerp(const Quaterniond& a, const Quaterniond& b, double t) {
  return SlerpUnclamped(a, b, std::clamp(t, 0.0, 1.0));
}

Quaterniond Quaterniond::RotateTowards(const Quaterniond& from, const Quaterniond& to, double maxDegrees) {
  double angle = Angle(from, to);
  // Avoids dividing by zero below.
  if (angle == 0.0) return to;
  // The min stops the turn at `to`: 90 degrees apart with a limit of 30 gives t = 1/3. A negative
  // limit gives a negative t and turns away from `to`.
  return SlerpUnclamped(from, to, std::min(1.0, maxDegrees / angle));
}

Quaterniond Quaterniond::FromToRotation(const Vector3d&, const Vector3d&) {
  throw std::out_of_range("Not Available!");
}

void Quaterniond::SetFromToRotation(const Vector3d&, const Vector3d&) {
  throw std::out_of_range("Not Available!");
}

bool Quaterniond::Equals(const std::any& other) const {
  // A value of another type, or an empty one, raises std::bad_any_cast instead of comparing
  // unequal.
  return *this == std::any_cast<Quaterniond>(other);
}

std::int32_t Quaterniond::GetHashCode() const {
  // The left shift is done on the unsigned value so that high bits simply drop out; the differing
  // shifts make the hash depend on component order.
  return DoubleText::Hash(x) ^
         static_cast<std::int32_t>(static_cast<std::uint32_t>(DoubleText::Hash(y)) << 2) ^
         (DoubleText::Hash(z) >> 2) ^ (DoubleText::Hash(w) >> 1);
}

std::string Quaterniond::ToString() const {
  return "(" + DoubleText::Format(x) + ", " + DoubleText::Format(y) + ", " + DoubleText::Format(z) + ", " +
         DoubleText::Format(w) + ")";
}

std::string Quaterniond::ToString(std::string_view format) const {
  return "(" + DoubleText::Format(x, format) + ", " + DoubleText::Format(y, format) + ", " +
         DoubleText::Format(z, format) + ", " + DoubleText::Format(w, format) + ")";
}
