// The calling thread's time in the vision stand-ins (VxVisionStandin.h): one library for all four, so that
// the app reads one count whichever stand-in did the work.
#include <chrono>

#include "standins/vision/VxVisionStandin.h"

namespace {

struct ThreadTotal {
  std::int64_t nanoseconds = 0;
  int depth = 0;
  std::chrono::steady_clock::time_point start;
};

ThreadTotal& Total() {
  // Process-wide: each thread's running total, only ever read as a difference between two moments, so a
  // new visit needs no reset.
  thread_local ThreadTotal total;
  return total;
}

}  // namespace

extern "C" {

double VxVisionStandin_GetCallingThreadSeconds(void) {
  return static_cast<double>(Total().nanoseconds) / 1e9;
}

void VxVisionStandin_EnterWork(void) {
  ThreadTotal& total = Total();
  if (total.depth++ == 0) total.start = std::chrono::steady_clock::now();
}

void VxVisionStandin_LeaveWork(void) {
  ThreadTotal& total = Total();
  if (total.depth == 0) return;
  if (--total.depth == 0)
    total.nanoseconds +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - total.start)
            .count();
}

}  // extern "C"
