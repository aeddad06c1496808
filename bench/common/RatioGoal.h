// A speed goal stated as a ratio between two benchmarks of one binary: ours over its peer (the library or
// the closed form it is measured against). Every binary's main prints each registered pair after the run,
// with its goal and whether it is met, so scripts/bench shows the goals without a spreadsheet.
#pragma once

#include <string>
#include <vector>

namespace vessa::bench {

struct RatioGoal {
  // What the pair measures, as printed.
  std::string what;
  // The benchmark names as Google Benchmark prints them (with their arguments, e.g. "BM_Lookups/1000").
  std::string ours;
  std::string peer;
  // Met when ours / peer <= goal.
  double goal = 1.0;
  // Compare wall time instead of CPU time (work spread over threads, or waiting on a server).
  bool wallTime = false;
  // Subtracted from ours before dividing (a cost outside what the goal covers, measured by its own
  // benchmark); empty for none.
  std::string oursExcluding;
};

// Registers a pair; returns a value so that it can initialise a static at namespace scope.
int RegisterRatioGoal(RatioGoal goal);
const std::vector<RatioGoal>& RatioGoals();

}  // namespace vessa::bench

#define VESSA_BENCH_CONCAT_INNER(a, b) a##b
#define VESSA_BENCH_CONCAT(a, b) VESSA_BENCH_CONCAT_INNER(a, b)
#define VESSA_BENCH_REGISTER_GOAL(...)                                                \
  [[maybe_unused]] static const int VESSA_BENCH_CONCAT(vessa_ratio_goal_, __LINE__) = \
      ::vessa::bench::RegisterRatioGoal(__VA_ARGS__)
// A goal on CPU time: VESSA_BENCH_RATIO("what", "BM_Ours", "BM_Peer", 1.5);
#define VESSA_BENCH_RATIO(what, ours, peer, goal) \
  VESSA_BENCH_REGISTER_GOAL(::vessa::bench::RatioGoal{what, ours, peer, goal, false, ""})
// A goal on wall time.
#define VESSA_BENCH_RATIO_WALL(what, ours, peer, goal) \
  VESSA_BENCH_REGISTER_GOAL(::vessa::bench::RatioGoal{what, ours, peer, goal, true, ""})
// A goal on CPU time of ours without the cost measured by `excluding`.
#define VESSA_BENCH_RATIO_EXCLUDING(what, ours, excluding, peer, goal) \
  VESSA_BENCH_REGISTER_GOAL(::vessa::bench::RatioGoal{what, ours, peer, goal, false, excluding})
