// The main of every benchmark binary: runs the benchmarks with vessa-sim's allocator settings, then prints
// the binary's ratio goals. The exit status stays 0 when a goal is missed: a goal is a measurement to read,
// not a test.
#include <benchmark/benchmark.h>

#include <iostream>

#include "app/AllocatorSettings.h"
#include "bench/common/RatioGoal.h"
#include "bench/common/RatioReporter.h"

int main(int argc, char** argv) {
  vessa::app::ApplyAllocatorSettings();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vessa::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals(vessa::bench::RatioGoals(), std::cout);
  benchmark::Shutdown();
  return 0;
}
