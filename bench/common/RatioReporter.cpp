#include "bench/common/RatioReporter.h"

#include <cstdio>

namespace vessa::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
    const double iterations = static_cast<double>(run.iterations);
    times_[run.benchmark_name()] = {run.cpu_accumulated_time / iterations,
                                    run.real_accumulated_time / iterations};
  }
}

int RatioReporter::PrintGoals(const std::vector<RatioGoal>& goals, std::ostream& out) const {
  int missed = 0;
  if (goals.empty()) return 0;
  out << "-- ratio goals (ours / peer)\n";
  for (const RatioGoal& g : goals) {
    const auto ours = times_.find(g.ours), peer = times_.find(g.peer);
    const auto excluded = g.oursExcluding.empty() ? times_.end() : times_.find(g.oursExcluding);
    if (ours == times_.end() || peer == times_.end() ||
        (!g.oursExcluding.empty() && excluded == times_.end())) {
      out << g.what << ": not measured (" << g.ours << " or " << g.peer << " did not run)\n";
      continue;
    }
    auto pick = [&](const Times& t) { return g.wallTime ? t.wall : t.cpu; };
    double mine = pick(ours->second);
    if (excluded != times_.end()) mine -= pick(excluded->second);
    const double theirs = pick(peer->second);
    const double ratio = theirs > 0 ? mine / theirs : 0;
    const bool met = theirs > 0 && ratio <= g.goal;
    if (!met) ++missed;
    char line[512];
    std::snprintf(line, sizeof line, "%s: %s %.4g us%s / %s %.4g us = %.3g (goal <= %.3g, %s time): %s\n",
                  g.what.c_str(), g.ours.c_str(), mine * 1e6,
                  g.oursExcluding.empty() ? "" : (" without " + g.oursExcluding).c_str(), g.peer.c_str(),
                  theirs * 1e6, ratio, g.goal, g.wallTime ? "wall" : "CPU", met ? "met" : "MISSED");
    out << line;
  }
  return missed;
}

}  // namespace vessa::bench
