// The ratio goals as scripts/bench prints them: each side is the median over its repetitions, however Google
// Benchmark hands the runs over (every repetition, or only the aggregates), and a side that did not run is
// said to be not measured, never met.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/common/RatioReporter.h"

namespace {

using BenchRun = benchmark::BenchmarkReporter::Run;
using vessa::bench::RatioGoal;
using vessa::bench::RatioReporter;

// One repetition of `name` taking `nanoseconds` of CPU (and of wall time) per iteration.
BenchRun Repetition(const std::string& name, double nanoseconds) {
  BenchRun run;
  run.run_name.function_name = name;
  run.run_type = BenchRun::RT_Iteration;
  run.iterations = 1000;
  run.time_unit = benchmark::kNanosecond;
  run.cpu_accumulated_time = run.real_accumulated_time = nanoseconds * 1e-9 * 1000;
  return run;
}

// An aggregate of `name` over `repetitions` as Google Benchmark reports it: the statistic per iteration,
// times the number of repetitions it was taken over.
BenchRun Aggregate(const std::string& name, const std::string& statistic, double nanoseconds,
                   int repetitions) {
  BenchRun run;
  run.run_name.function_name = name;
  run.run_type = BenchRun::RT_Aggregate;
  run.aggregate_name = statistic;
  run.aggregate_unit = benchmark::kTime;
  run.iterations = repetitions;
  run.time_unit = benchmark::kNanosecond;
  run.cpu_accumulated_time = run.real_accumulated_time = nanoseconds * 1e-9 * repetitions;
  return run;
}

std::string Goals(const RatioReporter& reporter, const std::vector<RatioGoal>& goals, int* missed = nullptr) {
  std::ostringstream out;
  const int notMet = reporter.PrintGoals(goals, out);
  if (missed) *missed = notMet;
  return out.str();
}

const RatioGoal kPair{"ours against the peer", "BM_Ours", "BM_Peer", 1.5, false, "", 0};

TEST(RatioReporter, EachSideIsTheMedianOfItsRepetitions) {
  RatioReporter reporter(false);
  // One disturbed repetition on each side: a last-repetition or mean reading would be off.
  reporter.ReportRuns({Repetition("BM_Ours", 120), Repetition("BM_Ours", 110), Repetition("BM_Ours", 900),
                       Repetition("BM_Ours", 100), Repetition("BM_Ours", 130)});
  reporter.ReportRuns({Repetition("BM_Peer", 100), Repetition("BM_Peer", 95), Repetition("BM_Peer", 105),
                       Repetition("BM_Peer", 20), Repetition("BM_Peer", 100)});
  RatioReporter::Times ours, peer;
  ASSERT_TRUE(reporter.Median("BM_Ours", ours));
  ASSERT_TRUE(reporter.Median("BM_Peer", peer));
  EXPECT_DOUBLE_EQ(ours.cpu, 120e-9) << "a side is the median of its five repetitions";
  EXPECT_DOUBLE_EQ(peer.cpu, 100e-9) << "a side is the median of its five repetitions";
  EXPECT_EQ(ours.repetitions, 5);
  int missed = -1;
  const std::string text = Goals(reporter, {kPair}, &missed);
  EXPECT_NE(text.find("= 1.2 "), std::string::npos) << "the ratio is median over median: " << text;
  EXPECT_NE(text.find("median of 5"), std::string::npos) << "the line says how many repetitions: " << text;
  EXPECT_NE(text.find(": met"), std::string::npos) << text;
  EXPECT_EQ(missed, 0);
}

TEST(RatioReporter, AnEvenNumberOfRepetitionsTakesTheMiddleTwo) {
  RatioReporter reporter(false);
  reporter.ReportRuns({Repetition("BM_Ours", 100), Repetition("BM_Ours", 300), Repetition("BM_Ours", 200),
                       Repetition("BM_Ours", 1000)});
  RatioReporter::Times ours;
  ASSERT_TRUE(reporter.Median("BM_Ours", ours));
  EXPECT_DOUBLE_EQ(ours.cpu, 250e-9) << "the median of four is the mean of the middle two";
}

TEST(RatioReporter, OnlyAggregatesReportedStillGiveTheMedian) {
  // --benchmark_report_aggregates_only: no repetition reaches the reporter, only mean, median, stddev, cv.
  RatioReporter reporter(false);
  reporter.ReportRuns({Aggregate("BM_Ours", "mean", 400, 5), Aggregate("BM_Ours", "median", 210, 5),
                       Aggregate("BM_Ours", "stddev", 50, 5)});
  reporter.ReportRuns({Aggregate("BM_Peer", "mean", 90, 5), Aggregate("BM_Peer", "median", 100, 5)});
  int missed = -1;
  const std::string text = Goals(reporter, {kPair}, &missed);
  EXPECT_EQ(text.find("not measured"), std::string::npos) << "aggregates alone are a measurement: " << text;
  EXPECT_NE(text.find("= 2.1 "), std::string::npos) << "the median aggregates give the ratio: " << text;
  EXPECT_NE(text.find(": not met"), std::string::npos) << text;
  EXPECT_EQ(missed, 1);
}

TEST(RatioReporter, ASideThatDidNotRunIsNotMeasuredAndNotMet) {
  RatioReporter reporter(false);
  BenchRun failed = Repetition("BM_Peer", 100);
  failed.error_occurred = true;
  reporter.ReportRuns({Repetition("BM_Ours", 100), failed});
  int missed = -1;
  const std::string text = Goals(reporter, {kPair}, &missed);
  EXPECT_NE(text.find("ours against the peer: not measured"), std::string::npos) << text;
  EXPECT_EQ(missed, 1) << "a goal that was not measured is not met";
}

TEST(RatioReporter, BudgetAndExcludedCostUseMediansToo) {
  RatioReporter reporter(false);
  reporter.ReportRuns(
      {Repetition("BM_Frame", 3.0e6), Repetition("BM_Frame", 3.3e6), Repetition("BM_Frame", 9.0e6)});
  reporter.ReportRuns(
      {Repetition("BM_Engine", 1.0e6), Repetition("BM_Engine", 1.3e6), Repetition("BM_Engine", 1.1e6)});
  const RatioGoal budget{"a frame against 33 ms", "BM_Frame", "", 0.15, false, "", 0.033};
  const RatioGoal excluding{"a frame without the engine", "BM_Frame", "BM_Peer", 2.0, false, "BM_Engine", 0};
  reporter.ReportRuns({Repetition("BM_Peer", 1.1e6)});
  const std::string text = Goals(reporter, {budget, excluding});
  EXPECT_NE(text.find("a frame against 33 ms: BM_Frame 3300 us / the budget 3.3e+04 us = 0.1 "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("without BM_Engine / BM_Peer 1100 us = 2 "), std::string::npos)
      << "the excluded cost is its own median: " << text;
}

}  // namespace
