// Cost of triangulating a plane boundary for the sample plane view: a 512-vertex convex boundary (an ellipse,
// as the engine reports grown planes) and a 512-vertex star whose every other corner is reflex, the harder
// case for ear clipping.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/Vector2.h"
#include "sdk/samples/Triangulator.h"

namespace {

using platform::engine::Vector2;

std::vector<Vector2> Boundary(int n, bool star) {
  std::vector<Vector2> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = star && (i % 2 == 1) ? 0.6 : 1.0;
    p.emplace_back(float(3.0 * r * std::cos(a)), float(2.0 * r * std::sin(a)));
  }
  return p;
}

void BM_TriangulateConvex512(benchmark::State& state) {
  const auto polygon = Boundary(512, false);
  for (auto _ : state) {
    auto indices = OrvaneARSDK::Triangulator(polygon).Triangulate();
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(BM_TriangulateConvex512)->Unit(benchmark::kMicrosecond);

void BM_TriangulateStar512(benchmark::State& state) {
  const auto polygon = Boundary(512, true);
  for (auto _ : state) {
    auto indices = OrvaneARSDK::Triangulator(polygon).Triangulate();
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(BM_TriangulateStar512)->Unit(benchmark::kMicrosecond);

}  // namespace
