/*
 * Collects benchmark times in seconds per iteration and sets them against the goals. ReportRuns
 * fills samples_ batch by batch, Median reads one entry, and PrintGoals looks up the sides of a
 * goal through Median, so it must be called after the benchmarks have run.
 */
#include "bench/common/RatioReporter.h"

#include <algorithm>
#include <cstdio>

namespace vessa::bench {
namespace {

double MedianOf(std::vector<double> values) {
  // Needs at least one value, since n / 2 - 1 would wrap at zero. An even count averages the
  // middle two: 1, 2, 4, 10 gives 3.
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  if (console_) ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // A failed run adds no sample, so its goal is printed as not measured.
    if (run.error_occurred) continue;
    // The name without the aggregate's suffix: the repetitions and their median share it.
    Samples& s = samples_[run.run_name.str()];
    // The adjusted times are in the run's own unit; dividing brings them to seconds, so 2.5 ms /
    // 1000 is 0.0025.
    const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
      s.cpu.push_back(run.GetAdjustedCPUTime() / unit);
      s.wall.push_back(run.GetAdjustedRealTime() / unit);
    } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
               run.aggregate_unit == benchmark::kTime) {
      s.haveAggregate = true;
      // For an aggregate, iterations holds the number of repetitions behind it.
      s.aggregate = {run.GetAdjustedCPUTime() / unit, run.GetAdjustedRealTime() / unit,
                     static_cast<int>(run.iterations)};
    }
  }
}

bool RatioReporter::Median(const std::string& name, Times& out) const {
  const auto found = samples_.find(name);
  if (found == samples_.end()) return false;
  const Samples& s = found->second;
  // Single repetitions take precedence over the aggregate. Both vectors grow together, so checking
  // cpu covers wall.
  if (!s.cpu.empty()) {
    out = {MedianOf(s.cpu), MedianOf(s.wall), static_cast<int>(s.cpu.size())};
    return true;
  }
  if (!s.haveAggregate) return false;
  out = s.aggregate;
  return true;
}

int RatioReporter::PrintGoals(const std::vector<RatioGoal>& goals, std::ostream& out) const {
  int missed = 0;
  if (goals.empty()) return 0;
  out << "-- ratio goals (ours / peer, the median of each over its repetitions)\n";
  for (const RatioGoal& g : goals) {
    // A positive peerSeconds replaces the peer benchmark, which is then not looked up.
    const bool fixedPeer = g.peerSeconds > 0;
    Times ours, peer, excluded;
    if (!Median(g.ours, ours) || (!fixedPeer && !Median(g.peer, peer)) ||
        (!g.oursExcluding.empty() && !Median(g.oursExcluding, excluded))) {
      out << g.what << ": not measured (" << g.ours << (fixedPeer ? "" : " or " + g.peer)
          << (g.oursExcluding.empty() ? "" : " or " + g.oursExcluding) << " did not run)\n";
      ++missed;
      continue;
    }
    auto pick = [&](const Times& t) { return g.wallTime ? t.wall : t.cpu; };
    double mine = pick(ours);
    if (!g.oursExcluding.empty()) mine -= pick(excluded);
    const double theirs = fixedPeer ? g.peerSeconds : pick(peer);
    const std::string peerName = fixedPeer ? "the budget" : g.peer;
    const double ratio = theirs > 0 ? mine / theirs : 0;
    // A zero peer time leaves the ratio at 0, which must not count as met.
    const bool met = theirs > 0 && ratio <= g.goal;
    if (!met) ++missed;
    // The smaller count is printed: 5 and 3 repetitions show as 3.
    const int repetitions = fixedPeer ? ours.repetitions : std::min(ours.repetitions, peer.repetitions);
    char line[768];
    std::snprintf(
        line, sizeof line, "%s: %s %.4g us%s / %s %.4g us = %.3g (goal <= %.3g, %s time, median of %d): %s\n",
        g.what.c_str(), g.ours.c_str(), mine * 1e6,
        g.oursExcluding.empty() ? "" : (" without " + g.oursExcluding).c_str(), peerName.c_str(),
        theirs * 1e6, ratio, g.goal, g.wallTime ? "wall" : "CPU", repetitions, met ? "met" : "not met");
    out << line;
  }
  return missed;
}

}  // namespace vessa::bench
