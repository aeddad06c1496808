// Double-precision rigid-motion math of the tracking-engine stand-in: 3-vectors, unit quaternions
// (x, y, z, w) and rigid transforms (rotation then translation). Right-handed, column vectors.
#pragma once

#include <cmath>

namespace standin::trevane {

// Supplies the vector, rotation and rigid-transform arithmetic for poses. Quat rotates a Vec3
// through cross products, and Rigid builds on both to chain, invert and apply transforms.
// Operations return new values and leave their operands unchanged. Rotations must be unit
// quaternions, since Rotate and Conjugate do not rescale.
struct Vec3 {
  double x = 0, y = 0, z = 0;

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double Norm() const { return std::sqrt(Dot(*this)); }
};

struct Quat {
  double x = 0, y = 0, z = 0, w = 1;

  static Quat AxisAngle(const Vec3& axis, double radians) {
    const double n = axis.Norm();
    if (n == 0) return {};
    // Dividing by the norm lets the axis have any non-zero length: (0,0,2) at 90 degrees gives z =
    // w = 0.7071.
    const double s = std::sin(radians / 2) / n;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2)};
  }
  // Rotation whose columns are the given orthonormal axes (images of x, y, z).
  static Quat FromAxes(const Vec3& ax, const Vec3& ay, const Vec3& az) {
    const double m00 = ax.x, m10 = ax.y, m20 = ax.z, m01 = ay.x, m11 = ay.y, m21 = ay.z, m02 = az.x,
                 m12 = az.y, m22 = az.z;
    Quat q;
    const double trace = m00 + m11 + m22;
    // Each branch divides by s, four times the component it takes from the diagonal, chosen to
    // stay well away from zero. A half turn about z has trace -1 and reaches the last branch: s =
    // 4, z = 1.
    if (trace > 0) {
      const double s = std::sqrt(trace + 1.0) * 2;
      q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
      const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
      q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
      const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
      q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
      const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
      q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return q.Normalized();
  }

  // The product a * b rotates by b first, then by a.
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Quat Conjugate() const { return {-x, -y, -z, w}; }
  Quat Normalized() const {
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion has no direction, so it becomes the identity instead of dividing by zero.
    return n == 0 ? Quat{} : Quat{x / n, y / n, z / n, w / n};
  }
  Vec3 Rotate(const Vec3& v) const {
    const Vec3 u{x, y, z};
    // With a quarter turn about z and v = (1,0,0), t is (0,1.414,0) and the sum below gives
    // (0,1,0).
    const Vec3 t = u.Cross(v) * 2.0;
    return v + t * w + u.Cross(t);
  }
};

// p_parent = q * p_child + t.
struct Rigid {
  Quat q;
  Vec3 t;

  // Applies o first; renormalising keeps rounding errors from building up over long chains.
  Rigid operator*(const Rigid& o) const { return {(q * o.q).Normalized(), q.Rotate(o.t) + t}; }
  Rigid Inverse() const {
    const Quat qi = q.Conjugate();
    // Solving p_parent = q * p_child + t for p_child gives the translation -t turned by the
    // inverse rotation.
    return {qi, qi.Rotate(t * -1.0)};
  }
  Vec3 Apply(const Vec3& p) const { return q.Rotate(p) + t; }
};

inline constexpr double kPi = 3.14159265358979323846;
inline double Radians(double degrees) {
  return degrees * kPi / 180.0;
}

}  // namespace standin::trevane
