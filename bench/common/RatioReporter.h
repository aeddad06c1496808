// The console reporter that also keeps each run's time per iteration, so that the registered ratio goals can
// be printed once every benchmark has run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bench/common/RatioGoal.h"

namespace vessa::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints one line per goal: the pair, both times, the ratio and met/missed; a pair with a side that did
  // not run (filtered out or skipped) says so. Returns the number of goals missed.
  int PrintGoals(const std::vector<RatioGoal>& goals, std::ostream& out) const;

 private:
  struct Times {
    double cpu = 0;   // seconds per iteration
    double wall = 0;  // seconds per iteration
  };
  std::map<std::string, Times> times_;
};

}  // namespace vessa::bench
