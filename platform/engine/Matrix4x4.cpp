/*
 * Implements a 4x4 float matrix stored column by column, with vectors multiplied as columns on its
 * right. The builders start from the default matrix, which is the identity, or from zero() for
 * perspective projections, and then fill in the entries that differ. lossyScale, rotation and
 * ValidTRS go the other way and read a transform back from the first three columns. The
 * determinant and inverse work in double and round to float only at the end.
 */
#include "platform/engine/Matrix4x4.h"

#include <ostream>

#include "platform/engine/MathText.h"

#include <cmath>

namespace platform::engine {

// Column i is the four floats from 4 * i on, so the translation in column 3 starts at float 12.
// index must be 0 to 3.
Vector4 Matrix4x4::GetColumn(int index) const {
  const float* c = data() + 4 * index;
  return {c[0], c[1], c[2], c[3]};
}

// Entries of a row lie four floats apart: row 1 is floats 1, 5, 9 and 13.
Vector4 Matrix4x4::GetRow(int index) const {
  const float* d = data();
  return {d[index], d[index + 4], d[index + 8], d[index + 12]};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
  float* c = data() + 4 * index;
  c[0] = column.x;
  c[1] = column.y;
  c[2] = column.z;
  c[3] = column.w;
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
  float* d = data();
  d[index] = row.x;
  d[index + 4] = row.y;
  d[index + 8] = row.z;
  d[index + 12] = row.w;
}

// Takes p as (x, y, z, 1) and divides by the resulting w, as projection matrices need. With a
// bottom row of (0, 0, 0, 1), w is 1 and MultiplyPoint3x4 gives the same result for less work.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
  const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
  const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
  const float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  // A point on the projection's eye plane (w == 0) has no finite image; leave it undivided.
  const float inv = w != 0.0f ? 1.0f / w : 1.0f;
  return {x * inv, y * inv, z * inv};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Leaves out the fourth column, so a direction is turned and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
          m20 * v.x + m21 * v.y + m22 * v.z};
}

// Expects a unit quaternion, as nothing is normalized here. For 90 degrees about z, q is (0, 0,
// 0.7071, 0.7071), zz and wz are both 1, so m00 = 0, m10 = 1 and m01 = -1: the x axis lands on y.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m;
  m.m00 = 1.0f - (yy + zz);
  m.m10 = xy + wz;
  m.m20 = xz - wy;
  m.m01 = xy - wz;
  m.m11 = 1.0f - (xx + zz);
  m.m21 = yz + wx;
  m.m02 = xz + wy;
  m.m12 = yz - wx;
  m.m22 = 1.0f - (xx + yy);
  return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& offset) {
  Matrix4x4 m;
  m.m03 = offset.x;
  m.m13 = offset.y;
  m.m23 = offset.z;
  return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  Matrix4x4 m;
  m.m00 = s.x;
  m.m11 = s.y;
  m.m22 = s.z;
  return m;
}

// Equals Translate * Rotate * Scale without the two matrix products: a point is scaled first, then
// rotated, then moved.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Matrix4x4 m = Rotate(rotation);
  // R * S scales the columns.
  m.m00 *= scale.x, m.m10 *= scale.x, m.m20 *= scale.x;
  m.m01 *= scale.y, m.m11 *= scale.y, m.m21 *= scale.y;
  m.m02 *= scale.z, m.m12 *= scale.z, m.m22 *= scale.z;
  m.m03 = position.x;
  m.m13 = position.y;
  m.m23 = position.z;
  return m;
}

// Projection for a camera looking down -z, with depth -1 at zNear and 1 at zFar; fovDeg is the
// full vertical angle. m32 = -1 makes w the distance in front of the eye. With planes at 1 and 3,
// m22 = -2 and m23 = -3: z = -1 gives (2 - 3) / 1 = -1 and z = -3 gives (6 - 3) / 3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
  const float f = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
  const float depth = zNear - zFar;
  Matrix4x4 m = zero();
  m.m00 = f / aspect;
  m.m11 = f;
  m.m22 = (zFar + zNear) / depth;
  m.m23 = 2.0f * zFar * zNear / depth;
  m.m32 = -1.0f;
  return m;
}

// Like Perspective, but the window is given by its edges on the near plane and may be off centre;
// m02 and m12 are 0 when it is symmetric. For left -1, right 3 and zNear 1, m00 and m02 are both
// 0.5, so x = 3 at z = -1 maps to 1.5 - 0.5 = 1.
Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m = zero();
  m.m00 = 2.0f * zNear / (right - left);
  m.m11 = 2.0f * zNear / (top - bottom);
  m.m02 = (right + left) / (right - left);
  m.m12 = (top + bottom) / (top - bottom);
  m.m22 = -(zFar + zNear) / (zFar - zNear);
  m.m23 = -2.0f * zFar * zNear / (zFar - zNear);
  m.m32 = -1.0f;
  return m;
}

// The bottom row stays that of the identity, so w is 1 and size does not change with distance. For
// left 0 and right 800, m00 = 0.0025 and m03 = -1, which takes x = 800 to 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  return m;
}

// Places an object at `from`, turned towards `to`; a view matrix would be the inverse of this.
// When TryLookRotation yields nothing, the object stays unrotated.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
  const Quaternion rotation = Quaternion::TryLookRotation(to - from, up).value_or(Quaternion::identity());
  return TRS(from, rotation, Vector3::one());
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      t(r, c) = (*this)(c, r);
  }
  return t;
}

float Matrix4x4::determinant() const {
  // Laplace expansion by 2x2 minors of the top two and bottom two rows, in double.
  const double a00 = m00, a01 = m01, a02 = m02, a03 = m03;
  const double a10 = m10, a11 = m11, a12 = m12, a13 = m13;
  const double a20 = m20, a21 = m21, a22 = m22, a23 = m23;
  const double a30 = m30, a31 = m31, a32 = m32, a33 = m33;
  // The s minors come from rows 0 and 1, the c minors from rows 2 and 3. Each product below pairs
  // complementary columns: s0 uses columns 0 and 1, c5 uses 2 and 3.
  const double s0 = a00 * a11 - a10 * a01, s1 = a00 * a12 - a10 * a02, s2 = a00 * a13 - a10 * a03;
  const double s3 = a01 * a12 - a11 * a02, s4 = a01 * a13 - a11 * a03, s5 = a02 * a13 - a12 * a03;
  const double c5 = a22 * a33 - a32 * a23, c4 = a21 * a33 - a31 * a23, c3 = a21 * a32 - a31 * a22;
  const double c2 = a20 * a33 - a30 * a23, c1 = a20 * a32 - a30 * a22, c0 = a20 * a31 - a30 * a21;
  return static_cast<float>(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
}

// Returns zero() for a matrix it treats as singular, so a caller that must tell has to test for
// that.
Matrix4x4 Matrix4x4::inverse() const {
  // Adjugate over determinant using the same 2x2 minors, in double for well-conditioned results.
  const double a00 = m00, a01 = m01, a02 = m02, a03 = m03;
  const double a10 = m10, a11 = m11, a12 = m12, a13 = m13;
  const double a20 = m20, a21 = m21, a22 = m22, a23 = m23;
  const double a30 = m30, a31 = m31, a32 = m32, a33 = m33;
  const double s0 = a00 * a11 - a10 * a01, s1 = a00 * a12 - a10 * a02, s2 = a00 * a13 - a10 * a03;
  const double s3 = a01 * a12 - a11 * a02, s4 = a01 * a13 - a11 * a03, s5 = a02 * a13 - a12 * a03;
  const double c5 = a22 * a33 - a32 * a23, c4 = a21 * a33 - a31 * a23, c3 = a21 * a32 - a31 * a22;
  const double c2 = a20 * a33 - a30 * a23, c1 = a20 * a32 - a30 * a22, c0 = a20 * a31 - a30 * a21;
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Scale-aware singularity test: compare against the size of the entries to the fourth power.
  double maxAbs = 0.0;
  for (int i = 0; i < 16; ++i)
    maxAbs = std::fmax(maxAbs, std::fabs(static_cast<double>(data()[i])));
  // The determinant sums products of four entries, so the limit grows with the fourth power too. A
  // uniform scale of 0.001 has determinant 1e-9 and largest entry 1, well above 1e-30, and is
  // inverted. The isfinite test catches NaN entries, which fmax skips.
  if (maxAbs == 0.0 || !std::isfinite(det) || std::fabs(det) <= 1e-30 * maxAbs * maxAbs * maxAbs * maxAbs) {
    return zero();
  }
  const double k = 1.0 / det;
  Matrix4x4 r;
  // The transpose of the adjugate is built in: entry (r, c) is the cofactor of (c, r). Columns 0
  // and 1 of the result use the c minors, columns 2 and 3 the s minors.
  r.m00 = static_cast<float>((a11 * c5 - a12 * c4 + a13 * c3) * k);
  r.m01 = static_cast<float>((-a01 * c5 + a02 * c4 - a03 * c3) * k);
  r.m02 = static_cast<float>((a31 * s5 - a32 * s4 + a33 * s3) * k);
  r.m03 = static_cast<float>((-a21 * s5 + a22 * s4 - a23 * s3) * k);
  r.m10 = static_cast<float>((-a10 * c5 + a12 * c2 - a13 * c1) * k);
  r.m11 = static_cast<float>((a00 * c5 - a02 * c2 + a03 * c1) * k);
  r.m12 = static_cast<float>((-a30 * s5 + a32 * s2 - a33 * s1) * k);
  r.m13 = static_cast<float>((a20 * s5 - a22 * s2 + a23 * s1) * k);
  r.m20 = static_cast<float>((a10 * c4 - a11 * c2 + a13 * c0) * k);
  r.m21 = static_cast<float>((-a00 * c4 + a01 * c2 - a03 * c0) * k);
  r.m22 = static_cast<float>((a30 * s4 - a31 * s2 + a33 * s0) * k);
  r.m23 = static_cast<float>((-a20 * s4 + a21 * s2 - a23 * s0) * k);
  r.m30 = static_cast<float>((-a10 * c3 + a11 * c1 - a12 * c0) * k);
  r.m31 = static_cast<float>((a00 * c3 - a01 * c1 + a02 * c0) * k);
  r.m32 = static_cast<float>((-a30 * s3 + a31 * s1 - a32 * s0) * k);
  r.m33 = static_cast<float>((a20 * s3 - a21 * s1 + a22 * s0) * k);
  return r;
}

// Allows 1e-6 of difference per entry, unlike operator==, which compares exactly.
bool Matrix4x4::isIdentity() const {
  const Matrix4x4 id;
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(data()[i] - id.data()[i]) > 1e-6f) return false;
  }
  return true;
}

// Column lengths carry no sign: a scale of (-2, 1, 1) reads as (2, 1, 1).
Vector3 Matrix4x4::lossyScale() const {
  return {Vector3(m00, m10, m20).magnitude(), Vector3(m01, m11, m21).magnitude(),
          Vector3(m02, m12, m22).magnitude()};
}

// Normalizing the columns removes the scale. Whichever axis was mirrored, x is the one flipped,
// and lossyScale does not report the mirroring, so TRS of the two parts does not rebuild a
// mirrored matrix.
Quaternion Matrix4x4::rotation() const {
  Vector3 x = Vector3(m00, m10, m20).normalized();
  const Vector3 y = Vector3(m01, m11, m21).normalized();
  const Vector3 z = Vector3(m02, m12, m22).normalized();
  // A mirrored basis is no rotation; flip x so the rest reads as one.
  if (Vector3::Dot(Vector3::Cross(x, y), z) < 0.0f) x = -x;
  return Quaternion::FromAxes(x, y, z);
}

// Requires a bottom row of (0, 0, 0, 1), no vanishing axis and perpendicular axes. The dot
// products are compared relative to the axis lengths, so the tolerance is on the cosine of the
// angle and large scales are not held to a stricter test. Mirrored matrices pass.
bool Matrix4x4::ValidTRS() const {
  if (std::fabs(m30) > 1e-6f || std::fabs(m31) > 1e-6f || std::fabs(m32) > 1e-6f ||
      std::fabs(m33 - 1.0f) > 1e-6f)
    return false;
  const Vector3 x(m00, m10, m20), y(m01, m11, m21), z(m02, m12, m22);
  const Vector3 s = lossyScale();
  if (s.x < 1e-6f || s.y < 1e-6f || s.z < 1e-6f) return false;
  const float tol = 1e-4f;
  return std::fabs(Vector3::Dot(x, y)) <= tol * s.x * s.y &&
         std::fabs(Vector3::Dot(x, z)) <= tol * s.x * s.z && std::fabs(Vector3::Dot(y, z)) <= tol * s.y * s.z;
}

// The product applies b first, then a: Translate by 1 times Scale by 2 takes x = 1 to 3, the
// reverse order takes it to 4.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r = Matrix4x4::zero();
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k)
        sum += a(row, k) * b(k, c);
      r(row, c) = sum;
    }
  }
  return r;
}

// Keeps w as computed; unlike MultiplyPoint, the caller does any division.
Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
          m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
          m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The last row ends with a newline too.
std::string Matrix4x4::ToString(int decimals) const {
  // One row per line, tab-separated.
  std::string out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out += math_text::Number((*this)(r, c), decimals);
      out += c < 3 ? '\t' : '\n';
    }
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
