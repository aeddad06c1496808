#include "platform/engine/Quaternion.h"

#include <ostream>

#include "platform/engine/MathText.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::engine {

namespace {

constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;
constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;

// Wraps degrees into [0, 360), folding values that round to 360 back to 0.
float WrapDegrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0.0) r += 360.0;
  float f = static_cast<float>(r);
  return f >= 360.0f ? 0.0f : f;
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // q = qy * qx * qz, expanded; half angles in double so large angles keep their precision.
  const double hx = xDeg * kDeg2Rad * 0.5, hy = yDeg * kDeg2Rad * 0.5, hz = zDeg * kDeg2Rad * 0.5;
  const double sx = std::sin(hx), cx = std::cos(hx);
  const double sy = std::sin(hy), cy = std::cos(hy);
  const double sz = std::sin(hz), cz = std::cos(hz);
  return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
          static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const {
  // With R = Ry * Rx * Rz: m12 = -sin x, (m02, m22) = cos x (sin y, cos y), (m10, m11) = cos x (sin z, cos
  // z).
  double qx = x, qy = y, qz = z, qw = w;
  const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (n < 1e-12) return Vector3::zero();
  qx /= n, qy /= n, qz /= n, qw /= n;
  const double m12 = 2.0 * (qy * qz - qw * qx);
  const double m02 = 2.0 * (qx * qz + qw * qy);
  const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double cosX = std::sqrt(m10 * m10 + m11 * m11);
  double ex, ey, ez;
  // Float inputs carry ~1e-7 noise in these terms, so anything below 1e-5 is treated as locked (costs at most
  // ~6e-4 degrees).
  if (cosX > 1e-5) {
    ex = std::atan2(-m12, cosX);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock (x = +-90): y and z turn about the same axis; put it all in y.
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    ex = m12 < 0.0 ? 3.14159265358979323846 / 2.0 : -3.14159265358979323846 / 2.0;
    ey = std::atan2(-m20, m00);
    ez = 0.0;
  }
  return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
  const double len = std::sqrt(static_cast<double>(axis.sqrMagnitude()));
  if (len < 1e-6) return identity();
  const double half = angleDeg * kDeg2Rad * 0.5;
  const double s = std::sin(half) / len;
  return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
          static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
  // atan2 of the vector part's length and w keeps small angles exact, where acos(w) would round them to 0.
  const double vx = x, vy = y, vz = z;
  const double v = std::sqrt(vx * vx + vy * vy + vz * vz);
  if (v < 1e-20) {
    angleDeg = 0.0f;
    axis = Vector3::right();
    return;
  }
  angleDeg = static_cast<float>(2.0 * std::atan2(v, static_cast<double>(w)) * kRad2Deg);
  axis = Vector3(static_cast<float>(vx / v), static_cast<float>(vy / v), static_cast<float>(vz / v));
}

Quaternion Quaternion::FromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) {
  // Shepperd's method on the matrix whose columns are the axes: pick the largest diagonal term to divide by.
  const double m00 = xAxis.x, m10 = xAxis.y, m20 = xAxis.z;
  const double m01 = yAxis.x, m11 = yAxis.y, m21 = yAxis.z;
  const double m02 = zAxis.x, m12 = zAxis.y, m22 = zAxis.z;
  const double trace = m00 + m11 + m22;
  double qx, qy, qz, qw;
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    qw = 0.25 * s;
    qx = (m21 - m12) / s;
    qy = (m02 - m20) / s;
    qz = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
    qw = (m21 - m12) / s;
    qx = 0.25 * s;
    qy = (m01 + m10) / s;
    qz = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
    qw = (m02 - m20) / s;
    qx = (m01 + m10) / s;
    qy = 0.25 * s;
    qz = (m12 + m21) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    qw = (m10 - m01) / s;
    qx = (m02 + m20) / s;
    qy = (m12 + m21) / s;
    qz = 0.25 * s;
  }
  return Normalize(
      {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)});
}

std::optional<Quaternion> Quaternion::TryLookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return std::nullopt;
  Vector3 right = Vector3::Cross(up, f);
  if (right.sqrMagnitude() < 1e-12f) {
    // up is zero or parallel to forward: turn +z onto forward the shortest way instead.
    return FromToRotation(Vector3::forward(), f);
  }
  right.Normalize();
  const Vector3 trueUp = Vector3::Cross(f, right);
  return FromAxes(right, trueUp, f);
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  if (std::optional<Quaternion> q = TryLookRotation(forward, up)) return *q;
  // The current engine's log when there is one (what its subscribers see), else the process-wide log.
  Engine* engine = Engine::CurrentOrNull();
  (engine ? engine->log() : EngineLog::Global()).Log("Look rotation viewing vector is zero");
  return identity();
}

void Quaternion::SetLookRotation(const Vector3& forward, const Vector3& up) {
  if (std::optional<Quaternion> q = TryLookRotation(forward, up)) *this = *q;
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  const float d = Vector3::Dot(a, b);
  if (d < -0.999999f) {
    // Opposite: half turn about any axis perpendicular to a.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    axis.Normalize();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  // Half-way quaternion: (a x b, 1 + a.b), normalised.
  const Vector3 c = Vector3::Cross(a, b);
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  const float n = Dot(q, q);
  if (n < 1e-30f) return identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // Angle of the relative rotation conj(a) * b from its vector and scalar parts. atan2 stays accurate for
  // tiny angles, where acos of a dot product near 1 would lose everything below ~0.1 degree.
  const double ax = a.x, ay = a.y, az = a.z, aw = a.w;
  const double bx = b.x, by = b.y, bz = b.z, bw = b.w;
  const double rx = aw * bx - ax * bw - ay * bz + az * by;
  const double ry = aw * by - ay * bw - az * bx + ax * bz;
  const double rz = aw * bz - az * bw - ax * by + ay * bx;
  const double rw = aw * bw + ax * bx + ay * by + az * bz;
  const double v = std::sqrt(rx * rx + ry * ry + rz * rz);
  return static_cast<float>(2.0 * std::atan2(v, std::fabs(rw)) * kRad2Deg);
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  double ax = a.x, ay = a.y, az = a.z, aw = a.w;
  double bx = b.x, by = b.y, bz = b.z, bw = b.w;
  double c = ax * bx + ay * by + az * bz + aw * bw;
  // Take the shorter arc: q and -q are the same rotation.
  if (c < 0.0) {
    c = -c;
    bx = -bx, by = -by, bz = -bz, bw = -bw;
  }
  double wa, wb;
  if (c > 0.9995) {
    // Nearly the same rotation: linear weights avoid dividing by a vanishing sine.
    wa = 1.0 - t;
    wb = t;
  } else {
    const double omega = std::acos(std::min(c, 1.0));
    const double s = std::sin(omega);
    wa = std::sin((1.0 - t) * omega) / s;
    wb = std::sin(t * omega) / s;
  }
  return Normalize({static_cast<float>(wa * ax + wb * bx), static_cast<float>(wa * ay + wb * by),
                    static_cast<float>(wa * az + wb * bz), static_cast<float>(wa * aw + wb * bw)});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float u = 1.0f - t;
  const float v = t * sign;
  return Normalize({u * a.x + v * b.x, u * a.y + v * b.y, u * a.z + v * b.z, u * a.w + v * b.w});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  const double n = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                             static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w);
  if (n < 1e-12) return identity();
  return {static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
          static_cast<float>(q.w / n)};
}

std::string Quaternion::ToString(int decimals) const {
  return math_text::Parenthesized({x, y, z, w}, decimals);
}

std::ostream& operator<<(std::ostream& os, const Quaternion& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
