// The label's distinct-vertex pass on a 100k-vertex mesh (a grid whose quads carry their own corners, so
// most positions appear four times): AutoLook's hash-set pass, which keeps the first appearance order,
// beside a sort-and-unique of the same vertices (order lost), and the two side by side as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <vector>

#include "platform/engine/Vector3.h"
#include "world/AutoLook.h"

namespace {

using platform::engine::Vector3;

const std::vector<Vector3>& Mesh100k() {
  static const std::vector<Vector3> vertices = [] {
    std::vector<Vector3> v;
    constexpr int kQuadsPerSide = 158;  // 158 x 158 quads x 4 corners = 99 856 vertices
    v.reserve(kQuadsPerSide * kQuadsPerSide * 4);
    // The height belongs to the grid corner, so the four quads meeting at a corner repeat it exactly.
    auto corner = [](int ci, int cj) {
      return Vector3(ci * 0.25f, 0.01f * static_cast<float>((ci * 7 + cj * 3) % 11), cj * 0.25f);
    };
    for (int i = 0; i < kQuadsPerSide; ++i)
      for (int j = 0; j < kQuadsPerSide; ++j) {
        v.push_back(corner(i, j));
        v.push_back(corner(i + 1, j));
        v.push_back(corner(i + 1, j + 1));
        v.push_back(corner(i, j + 1));
      }
    return v;
  }();
  return vertices;
}

std::vector<Vector3> SortUnique(std::vector<Vector3> v) {
  auto key = [](const Vector3& a) { return std::tie(a.x, a.y, a.z); };
  std::sort(v.begin(), v.end(), [&](const Vector3& a, const Vector3& b) { return key(a) < key(b); });
  v.erase(std::unique(v.begin(), v.end(), [](const Vector3& a, const Vector3& b) { return a == b; }),
          v.end());
  return v;
}

void BM_AutoLookDistinctHashSet(benchmark::State& state) {
  const auto& mesh = Mesh100k();
  std::size_t kept = 0;
  for (auto _ : state) {
    auto distinct = AutoLook::DistinctVertices(mesh);
    kept = distinct.size();
    benchmark::DoNotOptimize(distinct.data());
  }
  state.counters["distinct"] = static_cast<double>(kept);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mesh.size()));
}
BENCHMARK(BM_AutoLookDistinctHashSet)->Unit(benchmark::kMillisecond);

void BM_SortAndUnique(benchmark::State& state) {
  const auto& mesh = Mesh100k();
  std::size_t kept = 0;
  for (auto _ : state) {
    auto distinct = SortUnique(mesh);
    kept = distinct.size();
    benchmark::DoNotOptimize(distinct.data());
  }
  state.counters["distinct"] = static_cast<double>(kept);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mesh.size()));
}
BENCHMARK(BM_SortAndUnique)->Unit(benchmark::kMillisecond);

// Both passes in each iteration; "hash_over_sort" is the hash-set pass's time over the sort's (below 1:
// the hash set is faster).
void BM_AutoLookDistinctVsSortUnique(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto& mesh = Mesh100k();
  Clock::duration hash{}, sort{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto a = AutoLook::DistinctVertices(mesh);
    benchmark::DoNotOptimize(a.data());
    const auto t1 = Clock::now();
    auto b = SortUnique(mesh);
    benchmark::DoNotOptimize(b.data());
    const auto t2 = Clock::now();
    hash += t1 - t0;
    sort += t2 - t1;
    if (a.size() != b.size()) state.SkipWithError("the two passes keep different vertex counts");
  }
  state.counters["hash_over_sort"] =
      sort.count() > 0 ? static_cast<double>(hash.count()) / static_cast<double>(sort.count()) : 0.0;
}
BENCHMARK(BM_AutoLookDistinctVsSortUnique)->Unit(benchmark::kMillisecond);

}  // namespace
