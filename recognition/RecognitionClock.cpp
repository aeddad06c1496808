#include "recognition/RecognitionClock.h"

#include <cmath>

#include "platform/engine/Engine.h"

std::int64_t RecognitionClock::NowTicks() {
  auto* engine = platform::engine::Engine::CurrentOrNull();
  if (engine == nullptr) return 0;
  // Rounded, not truncated: a simulated clock that sums frame times lands a hair below a whole tick count.
  return std::llround(engine->clock().realtimeSinceStartup() * static_cast<double>(kTicksPerSecond));
}
