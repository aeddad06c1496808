// The main of every benchmark binary: runs the benchmarks, then prints the binary's ratio goals. The exit
// status stays 0 when a goal is missed: a goal is a measurement to read, not a test.
#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/common/RatioGoal.h"
#include "bench/common/RatioReporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vessa::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals(vessa::bench::RatioGoals(), std::cout);
  benchmark::Shutdown();
  return 0;
}
