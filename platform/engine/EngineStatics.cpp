/*
 * Passes the reset between runs on to the profiler.
 */
#include "platform/engine/EngineStatics.h"

#include "platform/engine/Profiler.h"

namespace platform::engine {

void EngineStatics::ResetAll() {
  Profiler::Reset();
}

}  // namespace platform::engine
