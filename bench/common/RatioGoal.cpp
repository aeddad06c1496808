/*
 * Keeps the goals in a function-local static, built on first use, so static initialisers can
 * register in any order.
 */
#include "bench/common/RatioGoal.h"

namespace vessa::bench {
namespace {

std::vector<RatioGoal>& Goals() {
  static std::vector<RatioGoal> goals;
  return goals;
}

}  // namespace

int RegisterRatioGoal(RatioGoal goal) {
  Goals().push_back(std::move(goal));
  return static_cast<int>(Goals().size());
}

const std::vector<RatioGoal>& RatioGoals() {
  return Goals();
}

}  // namespace vessa::bench
