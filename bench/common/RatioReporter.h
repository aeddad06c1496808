// The console reporter that also keeps each benchmark's time per iteration over its repetitions, so that the
// registered ratio goals can be printed once every benchmark has run. Each side of a pair is the median over
// its repetitions (--benchmark_repetitions): one repetition disturbed by the rest of the machine moves a
// mean, not a median. With only aggregates reported (--benchmark_report_aggregates_only or
// --benchmark_display_aggregates_only) the median aggregate Google Benchmark computed is taken instead.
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
  // `console` false keeps the runs without printing them (tests).
  explicit RatioReporter(bool console = true) : console_(console) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints one line per goal: the pair, both medians, the ratio and "met" or "not met"; a pair with a side
  // that did not run (filtered out or failed) says so. Returns the number of goals not met.
  int PrintGoals(const std::vector<RatioGoal>& goals, std::ostream& out) const;

  struct Times {
    double cpu = 0;       // seconds per iteration
    double wall = 0;      // seconds per iteration
    int repetitions = 0;  // how many repetitions the median is taken over
  };
  // The median time of a benchmark by its name as Google Benchmark prints it ("BM_Lookups/1000"); false
  // when it did not run.
  bool Median(const std::string& name, Times& out) const;

 private:
  struct Samples {
    std::vector<double> cpu, wall;  // one per repetition, seconds per iteration
    bool haveAggregate = false;     // the median aggregate, when only aggregates came
    Times aggregate;
  };
  bool console_;
  std::map<std::string, Samples> samples_;
};

}  // namespace vessa::bench
