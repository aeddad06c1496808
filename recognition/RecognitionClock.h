// The time base of recognition's windows and speeds: the engine's real-time clock (seconds since start, never
// the wall clock, so a change of the phone's clock neither stretches a window nor makes a speed jump),
// expressed in 100-ns ticks, the unit the windows and the motion gate count in.
//
// Threads: main thread (reads the current engine's clock).
#pragma once

#include <cstdint>

class RecognitionClock {
 public:
  RecognitionClock() = delete;

  static constexpr std::int64_t kTicksPerMillisecond = 10'000;
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;

  // Ticks since the engine started (rounded to the nearest tick); 0 without an engine.
  static std::int64_t NowTicks();
};
