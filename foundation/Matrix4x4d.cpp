/*
 * Implements a 4x4 double matrix that multiplies column vectors: translation sits in column 3, and
 * the perspective terms in the bottom row. The builders produce such matrices, the Multiply
 * functions apply them to points or directions, and determinant, transpose and inverse answer new
 * values without changing the object. Calculation stays in double; the step down to float happens
 * in ToMatrix4x4, which rotation also passes through.
 */
#include "foundation/Matrix4x4d.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "foundation/DoubleText.h"

Matrix4x4d::Matrix4x4d(const Vector4d& c0, const Vector4d& c1, const Vector4d& c2, const Vector4d& c3) {
  SetColumn(0, c0);
  SetColumn(1, c1);
  SetColumn(2, c2);
  SetColumn(3, c3);
}

Matrix4x4d::Matrix4x4d(const platform::engine::Matrix4x4& m)
    : m00(m.m00),
      m01(m.m01),
      m02(m.m02),
      m03(m.m03),
      m10(m.m10),
      m11(m.m11),
      m12(m.m12),
      m13(m.m13),
      m20(m.m20),
      m21(m.m21),
      m22(m.m22),
      m23(m.m23),
      m30(m.m30),
      m31(m.m31),
      m32(m.m32),
      m33(m.m33) {}

void Matrix4x4d::ThrowIndex() {
  throw std::out_of_range("Invalid matrixd index!");
}

Vector4d Matrix4x4d::GetColumn(int i) const {
  if (i < 0 || i > 3) throw std::out_of_range("Invalid column index!");
  return {(*this)(0, i), (*this)(1, i), (*this)(2, i), (*this)(3, i)};
}

void Matrix4x4d::SetColumn(int i, const Vector4d& v) {
  (*this)(0, i) = v.x;
  (*this)(1, i) = v.y;
  (*this)(2, i) = v.z;
  (*this)(3, i) = v.w;
}

Vector4d Matrix4x4d::GetRow(int i) const {
  if (i < 0 || i > 3) throw std::out_of_range("Invalid row index!");
  return {(*this)(i, 0), (*this)(i, 1), (*this)(i, 2), (*this)(i, 3)};
}

void Matrix4x4d::SetRow(int i, const Vector4d& v) {
  (*this)(i, 0) = v.x;
  (*this)(i, 1) = v.y;
  (*this)(i, 2) = v.z;
  (*this)(i, 3) = v.w;
}

bool operator==(const Matrix4x4d& a, const Matrix4x4d& b) {
  for (int i = 0; i < 4; ++i) {
    if (a.GetColumn(i) != b.GetColumn(i)) return false;
  }
  return true;
}

Vector3d Matrix4x4d::MultiplyPoint(const Vector3d& p) const {
  Vector3d r = MultiplyPoint3x4(p);
  // The bottom row gives the divisor. It is 1 for matrices from TRS, Translate or Scale; with a
  // Perspective matrix a point at z = -4 gives w = 4. Points with w = 0 have no image, and callers
  // must keep them out.
  double w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  return r / w;
}

// Leaves out the bottom row and the division, so it equals MultiplyPoint only while that row is 0
// 0 0 1.
Vector3d Matrix4x4d::MultiplyPoint3x4(const Vector3d& p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Column 3 is left out on purpose: a direction turns and scales but must not move with the
// translation.
Vector3d Matrix4x4d::MultiplyVector(const Vector3d& v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
          m20 * v.x + m21 * v.y + m22 * v.z};
}

Matrix4x4d Matrix4x4d::TRS(const Vector3d& position, const Quaterniond& rotation, const Vector3d& scale) {
  Matrix4x4d r = Quaterniond::QuaternionToMatrix(rotation);
  Matrix4x4d m;
  for (int i = 0; i < 3; ++i) {
    // Scaling the columns of the rotation means a point is scaled first, then rotated, then moved.
    // With scale (2, 1, 1), no rotation and position (5, 0, 0), the point (1, 0, 0) goes to (7, 0,
    // 0).
    m(i, 0) = r(i, 0) * scale.x;
    m(i, 1) = r(i, 1) * scale.y;
    m(i, 2) = r(i, 2) * scale.z;
  }
  m.SetColumn(3, {position.x, position.y, position.z, 1.0});
  return m;
}

Matrix4x4d Matrix4x4d::Translate(const Vector3d& v) {
  Matrix4x4d m = identity;
  m.m03 = v.x;
  m.m13 = v.y;
  m.m23 = v.z;
  return m;
}

Matrix4x4d Matrix4x4d::Scale(const Vector3d& v) {
  Matrix4x4d m = identity;
  m.m00 = v.x;
  m.m11 = v.y;
  m.m22 = v.z;
  return m;
}

Matrix4x4d Matrix4x4d::Ortho(double l, double r, double b, double t, double n, double f) {
  Matrix4x4d m;
  // Each axis maps its range onto -1 to 1, so the two bounds of a pair must differ. With l = 0 and
  // r = 10, m00 is 0.2 and m03 is -1: x = 0 gives -1 and x = 10 gives 1. The view looks along
  // negative z, so z = -n gives -1 and z = -f gives 1.
  m.m00 = 2.0 / (r - l);
  m.m11 = 2.0 / (t - b);
  m.m22 = -2.0 / (f - n);
  m.m03 = -(r + l) / (r - l);
  m.m13 = -(t + b) / (t - b);
  m.m23 = -(f + n) / (f - n);
  m.m33 = 1.0;
  return m;
}

Matrix4x4d Matrix4x4d::Perspective(double fov, double aspect, double n, double f) {
  // Takes fov as the full vertical angle in degrees; dividing by 360 halves it and converts to
  // radians together. For 90 degrees, half is pi / 4 and c is 1.
  double half = fov * std::numbers::pi / 360.0;
  double c = std::cos(half) / std::sin(half);
  Matrix4x4d m;
  m.m00 = c / aspect;
  m.m11 = c;
  m.m22 = (n + f) / (n - f);
  m.m23 = 2.0 * n * f / (n - f);
  // Makes w equal to -z, so the division in MultiplyPoint shrinks distant points and maps z = -n
  // to -1 and z = -f to 1.
  m.m32 = -1.0;
  return m;
}

Matrix4x4d Matrix4x4d::LookAt(const Vector3d&, const Vector3d&, const Vector3d&) {
  throw std::out_of_range("Not Available!");
}

double Matrix4x4d::determinant() const {
  // Expansion along the first row with 2x2 minors of the lower rows.
  double s0 = m20 * m31 - m21 * m30, s1 = m20 * m32 - m22 * m30, s2 = m20 * m33 - m23 * m30;
  double s3 = m21 * m32 - m22 * m31, s4 = m21 * m33 - m23 * m31, s5 = m22 * m33 - m23 * m32;
  // Each of the six minors serves two of the four cofactors, which is why they are computed once
  // beforehand. For a diagonal of 2, 3, 4, 1 only s5 = 4 is non-zero, and the result is 2 * 3 * 4
  // = 24.
  return m00 * (m11 * s5 - m12 * s4 + m13 * s3) - m01 * (m10 * s5 - m12 * s2 + m13 * s1) +
         m02 * (m10 * s4 - m11 * s2 + m13 * s0) - m03 * (m10 * s3 - m11 * s1 + m12 * s0);
}

Matrix4x4d Matrix4x4d::transpose() const {
  Matrix4x4d t;
  for (int i = 0; i < 4; ++i)
    t.SetRow(i, GetColumn(i));
  return t;
}

// A singular matrix raises no error: an exactly zero pivot is divided by and the result holds
// non-finite values, so callers that may have one must test for it.
Matrix4x4d Matrix4x4d::inverse() const {
  // Gauss-Jordan on [M | I]. Rows are exchanged to bring the largest pivot up: without the exchange a
  // rotation by a quarter turn (a zero or rounding-small diagonal entry) would give a non-finite or badly
  // wrong inverse, and pose conversions of a phone facing east or west would break.
  std::array<std::array<double, 8>, 4> a{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      a[i][j] = (*this)(i, j);
    a[i][4 + i] = 1.0;
  }
  for (int i = 0; i < 4; ++i) {
    int best = i;
    for (int r = i + 1; r < 4; ++r) {
      if (std::abs(a[r][i]) > std::abs(a[best][i])) best = r;
    }
    if (best != i) std::swap(a[i], a[best]);
    if (a[i][i] != 1.0) {
      double pivot = a[i][i];
      // Starts right of the pivot because the columns to its left are already zero in this row;
      // the pivot itself is then set to exactly 1.
      for (int j = i + 1; j < 8; ++j)
        a[i][j] /= pivot;
      a[i][i] = 1.0;
    }
    for (int r = 0; r < 4; ++r) {
      if (r == i) continue;
      // Must be copied first, since the loop overwrites a[r][i] when j reaches i.
      double factor = a[r][i];
      for (int j = 0; j < 8; ++j)
        a[r][j] -= factor * a[i][j];
    }
  }
  Matrix4x4d result;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      result(i, j) = a[i][4 + j];
  }
  return result;
}

bool Matrix4x4d::isIdentity() const {
  return *this == identity;
}

platform::engine::Matrix4x4 Matrix4x4d::ToMatrix4x4() const {
  platform::engine::Matrix4x4 m;
  // Large coordinates lose detail here: near 3.4 million a float moves in steps of 0.25, so
  // 3456780.3 becomes 3456780.25. Subtract a local origin in double first where that matters.
  m.m00 = static_cast<float>(m00), m.m01 = static_cast<float>(m01), m.m02 = static_cast<float>(m02);
  m.m03 = static_cast<float>(m03), m.m10 = static_cast<float>(m10), m.m11 = static_cast<float>(m11);
  m.m12 = static_cast<float>(m12), m.m13 = static_cast<float>(m13), m.m20 = static_cast<float>(m20);
  m.m21 = static_cast<float>(m21), m.m22 = static_cast<float>(m22), m.m23 = static_cast<float>(m23);
  m.m30 = static_cast<float>(m30), m.m31 = static_cast<float>(m31), m.m32 = static_cast<float>(m32);
  m.m33 = static_cast<float>(m33);
  return m;
}

platform::engine::Quaternion Matrix4x4d::rotation() const {
  return ToMatrix4x4().rotation();
}

bool Matrix4x4d::Equals(const std::any& other) const {
  // An empty any or one holding another type throws std::bad_any_cast; it does not answer false.
  return *this == std::any_cast<Matrix4x4d>(other);
}

std::int32_t Matrix4x4d::GetHashCode() const {
  // The different shifts make the hash depend on column order. The left shift is done unsigned so
  // that high bits simply drop out: 0x40000001 becomes 0x00000004.
  return GetColumn(0).GetHashCode() ^
         static_cast<std::int32_t>(static_cast<std::uint32_t>(GetColumn(1).GetHashCode()) << 2) ^
         (GetColumn(2).GetHashCode() >> 2) ^ (GetColumn(3).GetHashCode() >> 1);
}

std::string Matrix4x4d::ToString() const {
  return ToString("");
}

std::string Matrix4x4d::ToString(std::string_view format) const {
  std::string text;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      text += DoubleText::Format((*this)(row, column), format);
      // Tabs separate the columns and line breaks the rows, with nothing after the last number.
      text += column < 3 ? "\t" : (row < 3 ? "\n" : "");
    }
  }
  return text;
}
