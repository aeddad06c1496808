// Double-precision 4x4 matrix for the SLAM-to-UTM transform and pose conversions. Acts on column vectors
// (p' = M p, translation in the last column). Fields are m<row><column>, declared row by row; the one-number
// index is column-major (index = row + 4 * column). Equality is exact.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Quaterniond.h"
#include "foundation/Vector3d.h"
#include "foundation/Vector4d.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"

struct Matrix4x4d {
  double m00 = 0.0, m01 = 0.0, m02 = 0.0, m03 = 0.0;
  double m10 = 0.0, m11 = 0.0, m12 = 0.0, m13 = 0.0;
  double m20 = 0.0, m21 = 0.0, m22 = 0.0, m23 = 0.0;
  double m30 = 0.0, m31 = 0.0, m32 = 0.0, m33 = 0.0;

  static const Matrix4x4d identity;
  static const Matrix4x4d zero;

  constexpr Matrix4x4d() = default;
  // From four columns.
  Matrix4x4d(const Vector4d& column0, const Vector4d& column1, const Vector4d& column2,
             const Vector4d& column3);
  explicit Matrix4x4d(const platform::engine::Matrix4x4& m);

  // Column-major index (0..15); another index raises std::out_of_range "Invalid matrixd index!".
  double operator[](int index) const { return this->*Field(CheckedIndex(index)); }
  double& operator[](int index) { return this->*Field(CheckedIndex(index)); }
  // Row and column (0..3 each); outside raises std::out_of_range "Invalid matrixd index!".
  double operator()(int row, int column) const { return this->*Field(CheckedIndex(row, column)); }
  double& operator()(int row, int column) { return this->*Field(CheckedIndex(row, column)); }

  // i outside 0..3 raises "Invalid column index!" / "Invalid row index!" (getters) or "Invalid matrixd
  // index!" (setters).
  Vector4d GetColumn(int i) const;
  void SetColumn(int i, const Vector4d& v);
  Vector4d GetRow(int i) const;
  void SetRow(int i, const Vector4d& v);

  Vector3d MultiplyPoint(const Vector3d& p) const;
  Vector3d MultiplyPoint3x4(const Vector3d& p) const;
  Vector3d MultiplyVector(const Vector3d& v) const;

  static Matrix4x4d TRS(const Vector3d& position, const Quaterniond& rotation, const Vector3d& scale);
  void SetTRS(const Vector3d& position, const Quaterniond& rotation, const Vector3d& scale) {
    *this = TRS(position, rotation, scale);
  }
  static Matrix4x4d Translate(const Vector3d& v);
  static Matrix4x4d Scale(const Vector3d& v);
  static Matrix4x4d Ortho(double left, double right, double bottom, double top, double zNear, double zFar);
  // fov in degrees.
  static Matrix4x4d Perspective(double fov, double aspect, double zNear, double zFar);
  // Not offered by this type: raises std::out_of_range "Not Available!".
  static Matrix4x4d LookAt(const Vector3d& from, const Vector3d& to, const Vector3d& up);

  double determinant() const;
  static double Determinant(const Matrix4x4d& m) { return m.determinant(); }
  Matrix4x4d transpose() const;
  static Matrix4x4d Transpose(const Matrix4x4d& m) { return m.transpose(); }
  // Gauss-Jordan elimination with partial pivoting; a singular matrix gives non-finite entries.
  Matrix4x4d inverse() const;
  static Matrix4x4d Inverse(const Matrix4x4d& m) { return m.inverse(); }
  bool isIdentity() const;
  // The engine's single-precision rotation of a single-precision copy of this matrix.
  platform::engine::Quaternion rotation() const;

  platform::engine::Matrix4x4 ToMatrix4x4() const;

  bool Equals(const std::any& other) const;
  std::int32_t GetHashCode() const;
  // Rows separated by "\n", entries by "\t".
  std::string ToString() const;
  std::string ToString(std::string_view format) const;

 private:
  // Inline so that element access in the pose chain compiles to a load; the range check stays.
  using FieldPointer = double Matrix4x4d::*;
  // The field of a column-major index.
  static constexpr FieldPointer Field(int index) {
    constexpr FieldPointer kColumnMajor[16] = {
        &Matrix4x4d::m00, &Matrix4x4d::m10, &Matrix4x4d::m20, &Matrix4x4d::m30,
        &Matrix4x4d::m01, &Matrix4x4d::m11, &Matrix4x4d::m21, &Matrix4x4d::m31,
        &Matrix4x4d::m02, &Matrix4x4d::m12, &Matrix4x4d::m22, &Matrix4x4d::m32,
        &Matrix4x4d::m03, &Matrix4x4d::m13, &Matrix4x4d::m23, &Matrix4x4d::m33};
    return kColumnMajor[index];
  }
  [[noreturn]] static void ThrowIndex();
  static int CheckedIndex(int index) {
    if (index < 0 || index > 15) ThrowIndex();
    return index;
  }
  static int CheckedIndex(int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3) ThrowIndex();
    return row + 4 * column;
  }
};

inline constexpr Matrix4x4d Matrix4x4d::zero{};
inline constexpr Matrix4x4d Matrix4x4d::identity = [] {
  Matrix4x4d m;
  m.m00 = m.m11 = m.m22 = m.m33 = 1.0;
  return m;
}();

// Products written out, so that a chain of them in the pose conversions needs no loop or call.
inline Matrix4x4d operator*(const Matrix4x4d& a, const Matrix4x4d& b) {
  Matrix4x4d r;
#define VESSA_M4D_ROW(i)                                                                     \
  r.m##i##0 = a.m##i##0 * b.m00 + a.m##i##1 * b.m10 + a.m##i##2 * b.m20 + a.m##i##3 * b.m30; \
  r.m##i##1 = a.m##i##0 * b.m01 + a.m##i##1 * b.m11 + a.m##i##2 * b.m21 + a.m##i##3 * b.m31; \
  r.m##i##2 = a.m##i##0 * b.m02 + a.m##i##1 * b.m12 + a.m##i##2 * b.m22 + a.m##i##3 * b.m32; \
  r.m##i##3 = a.m##i##0 * b.m03 + a.m##i##1 * b.m13 + a.m##i##2 * b.m23 + a.m##i##3 * b.m33;
  VESSA_M4D_ROW(0)
  VESSA_M4D_ROW(1)
  VESSA_M4D_ROW(2)
  VESSA_M4D_ROW(3)
#undef VESSA_M4D_ROW
  return r;
}
inline Vector4d operator*(const Matrix4x4d& a, const Vector4d& v) {
  return {a.m00 * v.x + a.m01 * v.y + a.m02 * v.z + a.m03 * v.w,
          a.m10 * v.x + a.m11 * v.y + a.m12 * v.z + a.m13 * v.w,
          a.m20 * v.x + a.m21 * v.y + a.m22 * v.z + a.m23 * v.w,
          a.m30 * v.x + a.m31 * v.y + a.m32 * v.z + a.m33 * v.w};
}
bool operator==(const Matrix4x4d& a, const Matrix4x4d& b);
inline bool operator!=(const Matrix4x4d& a, const Matrix4x4d& b) {
  return !(a == b);
}
