// EngineStatics: the owner of the engine layer's state of an app run: the profiler's switches, which a
// profiling run turns on and a new run starts without. The rest of the layer's statics are the process's
// (registries, id counters, the live engine) and say so beside them. Called by the app's reset
// (AppStatics::ResetAll) between runs.
#pragma once

namespace platform::engine {

class EngineStatics {
 public:
  // Main thread, between app runs.
  static void ResetAll();
};

}  // namespace platform::engine
