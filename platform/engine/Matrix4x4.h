// Single-precision 4x4 matrix for transforms and projections. Column vectors: a point p is transformed as
// M * p, translation sits in the last column (m03, m13, m23), and A * B applies B first. Storage is
// column-major (m00, m10, m20, m30, m01, ...), so data() can be handed to code expecting GL-style arrays.
// mRC names the element at row R, column C.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

namespace platform::engine {

struct Matrix4x4 {
  // Column 0.
  float m00 = 1.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
  // Column 1.
  float m01 = 0.0f, m11 = 1.0f, m21 = 0.0f, m31 = 0.0f;
  // Column 2.
  float m02 = 0.0f, m12 = 0.0f, m22 = 1.0f, m32 = 0.0f;
  // Column 3 (translation).
  float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 1.0f;

  // Identity by default.
  constexpr Matrix4x4() = default;
  // From four columns.
  constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
      : m00(c0.x),
        m10(c0.y),
        m20(c0.z),
        m30(c0.w),
        m01(c1.x),
        m11(c1.y),
        m21(c1.z),
        m31(c1.w),
        m02(c2.x),
        m12(c2.y),
        m22(c2.z),
        m32(c2.w),
        m03(c3.x),
        m13(c3.y),
        m23(c3.z),
        m33(c3.w) {}

  static constexpr Matrix4x4 identity() { return {}; }
  static constexpr Matrix4x4 zero() { return {Vector4(), Vector4(), Vector4(), Vector4()}; }

  // Element by column-major index 0..15 (index = row + 4 * column).
  float& operator[](int index) { return data()[index]; }
  float operator[](int index) const { return data()[index]; }
  // Element at (row, column), each 0..3.
  float& operator()(int row, int column) { return data()[row + 4 * column]; }
  float operator()(int row, int column) const { return data()[row + 4 * column]; }
  // The sixteen elements, column-major.
  float* data() { return &m00; }
  const float* data() const { return &m00; }

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, const Vector4& column);
  void SetRow(int index, const Vector4& row);
  // Translation part (the last column's x, y, z).
  Vector3 GetPosition() const { return {m03, m13, m23}; }

  // Transforms a point with the full matrix, dividing by the resulting w (for projections).
  Vector3 MultiplyPoint(const Vector3& point) const;
  // Transforms a point by an affine matrix (rotation, scale, translation; the bottom row is ignored). Faster.
  Vector3 MultiplyPoint3x4(const Vector3& point) const;
  // Transforms a direction: the upper 3x3 only, no translation.
  Vector3 MultiplyVector(const Vector3& vector) const;

  // Translation, then rotation, then scale as one matrix: T * R * S (scale applies first to a point).
  static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
  void SetTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    *this = TRS(position, rotation, scale);
  }
  static Matrix4x4 Translate(const Vector3& offset);
  static Matrix4x4 Rotate(const Quaternion& rotation);
  static Matrix4x4 Scale(const Vector3& scale);

  // Perspective projection of a view space whose camera looks down -z (the usual OpenGL clip convention):
  // a point at view depth z = -zNear maps to NDC z = -1, z = -zFar to +1, x and y to [-1, 1] inside the
  // frustum. fovDeg is the vertical field of view in degrees, aspect = width / height.
  static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
  // Orthographic projection in the same convention: x in [left, right], y in [bottom, top] and view depth
  // z in [-zNear, -zFar] map to [-1, 1].
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // Object-to-world matrix of something placed at `from` looking at `to` (its +z towards `to`, its +y as
  // close to `up` as possible). Equals TRS(from, LookRotation(to - from, up), one) for distinct points; for
  // from == to the rotation is identity. Invert it for a view matrix.
  static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
  // Perspective projection from the frustum edges at the near plane, in the same convention as Perspective.
  static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);

  // General inverse; the zero matrix when this one is singular (|determinant| below 1e-30 relative scale).
  Matrix4x4 inverse() const;
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  Matrix4x4 transpose() const;
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  float determinant() const;
  static float Determinant(const Matrix4x4& m) { return m.determinant(); }
  // True when every element is within 1e-6 of the identity's.
  bool isIdentity() const;

  // Rotation of the upper 3x3 with scale removed (columns normalised). Exact for TRS matrices with
  // positive scale; for a negative determinant the x axis is flipped before extracting.
  Quaternion rotation() const;
  // Length of each of the first three columns (scale of a TRS matrix, sign lost).
  Vector3 lossyScale() const;
  // True when the upper 3x3 has orthogonal columns and the bottom row is (0, 0, 0, 1), within tolerance.
  bool ValidTRS() const;

  // The four rows, one a line, tab-separated, `decimals` digits after the point; for logs and tests.
  std::string ToString(int decimals = 5) const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, const Vector4& v);
// Exact element-wise comparison.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
  return !(a == b);
}

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Matrix4x4& v);

}  // namespace platform::engine
