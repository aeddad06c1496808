// Double-precision matrices of the pose conversions: TRS build, product, and the general inverse
// (Gauss-Jordan with partial pivoting) against the closed-form inverse of a rigid transform ([R t]^-1 = [R^T
// -R^T t]), which is what most inverses in the pose chain are. The ratio (general / closed form) is the
// counter "ratio" of the closed-form benchmark. Before timing, both inverses are checked to agree on the
// inputs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/Matrix4x4d.h"
#include "foundation/Quaterniond.h"
#include "foundation/Vector3d.h"

namespace {

// Rigid transforms at UTM-sized offsets, yaws across the circle (90 degrees included) and some tilt.
const std::vector<Matrix4x4d>& Poses() {
  static const std::vector<Matrix4x4d> poses = [] {
    std::vector<Matrix4x4d> out;
    for (int i = 0; i < 64; ++i) {
      const Vector3d position(351200.0 + i * 1.25, 3456780.0 - i * 0.5, 5.5 + 0.01 * i);
      const Quaterniond rotation = Quaterniond::Euler(3.0 * (i % 7), 45.0 * (i % 8), 1.5 * (i % 5));
      out.push_back(Matrix4x4d::TRS(position, rotation, Vector3d(1, 1, 1)));
    }
    return out;
  }();
  return poses;
}

Matrix4x4d RigidInverse(const Matrix4x4d& m) {
  Matrix4x4d r;
  r.m00 = m.m00, r.m01 = m.m10, r.m02 = m.m20;
  r.m10 = m.m01, r.m11 = m.m11, r.m12 = m.m21;
  r.m20 = m.m02, r.m21 = m.m12, r.m22 = m.m22;
  r.m03 = -(r.m00 * m.m03 + r.m01 * m.m13 + r.m02 * m.m23);
  r.m13 = -(r.m10 * m.m03 + r.m11 * m.m13 + r.m12 * m.m23);
  r.m23 = -(r.m20 * m.m03 + r.m21 * m.m13 + r.m22 * m.m23);
  r.m33 = 1.0;
  return r;
}

void CheckInversesAgree() {
  for (const auto& m : Poses()) {
    const Matrix4x4d a = m.inverse(), b = RigidInverse(m);
    for (int i = 0; i < 16; ++i) {
      // Translations are about 3.5e6 m: agreement to a micrometre.
      if (!(std::abs(a[i] - b[i]) <= 1e-6)) {
        std::fprintf(stderr, "general and rigid inverse differ at %d: %.17g vs %.17g\n", i, a[i], b[i]);
        std::abort();
      }
    }
  }
}

void BM_Matrix4x4dTRS(benchmark::State& state) {
  const Vector3d position(351200.4, 3456779.7, 5.5);
  const Quaterniond rotation = Quaterniond::Euler(5, 90, 0);
  const Vector3d scale(1, 1, 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(Matrix4x4d::TRS(position, rotation, scale));
}
BENCHMARK(BM_Matrix4x4dTRS);

void BM_Matrix4x4dProduct(benchmark::State& state) {
  const auto& poses = Poses();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(poses[i % poses.size()] * poses[(i + 1) % poses.size()]);
    ++i;
  }
}
BENCHMARK(BM_Matrix4x4dProduct);

double generalSeconds = 0;

void BM_Matrix4x4dInverse(benchmark::State& state) {
  CheckInversesAgree();
  const auto& poses = Poses();
  std::size_t i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    benchmark::DoNotOptimize(poses[i++ % poses.size()].inverse());
  generalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations());
}
BENCHMARK(BM_Matrix4x4dInverse);

void BM_RigidInverseClosedForm(benchmark::State& state) {
  const auto& poses = Poses();
  std::size_t i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    benchmark::DoNotOptimize(RigidInverse(poses[i++ % poses.size()]));
  const double closed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
  if (generalSeconds > 0 && closed > 0) state.counters["ratio"] = generalSeconds / closed;
}
BENCHMARK(BM_RigidInverseClosedForm);

}  // namespace
