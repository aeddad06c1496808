/*
 * Scopes add their steady-clock time to a thread-local total that Seconds() converts from
 * nanoseconds; the time of a scope still open is not in it yet.
 */
#include "standins/trevane/engine/CallerTime.h"

namespace standin::trevane {
namespace {

struct ThreadTotal {
  int64_t nanoseconds = 0;
  int depth = 0;
};

// Process-wide: each thread's total of engine work; readers take differences.
ThreadTotal& Total() {
  thread_local ThreadTotal total;
  return total;
}

}  // namespace

CallerTime::Scope::Scope() : start_(std::chrono::steady_clock::now()), outermost_(Total().depth++ == 0) {}

CallerTime::Scope::~Scope() {
  ThreadTotal& total = Total();
  --total.depth;
  // Inner scopes just lower the depth: 2 ms inside a 5 ms scope counts as 5, not 7.
  if (outermost_)
    total.nanoseconds +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
            .count();
}

double CallerTime::Seconds() {
  return static_cast<double>(Total().nanoseconds) / 1e9;
}

}  // namespace standin::trevane
