// RoutineScheduler: the engine's list of running routines (see Routine.h) and the frame passes that
// resume them. Each routine belongs to a component; routines resume in the order they were started.
// Main thread only. Components use Component::StartRoutine; the frame runner calls the passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Routine.h"

namespace platform::engine {

class Engine;
class Component;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& engine);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine up to its first co_await; answers 0 when it already ended.
  RoutineId Start(Component& owner, Routine routine);
  // Stops (destroys) the routine; one that is running right now ends at its next co_await.
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  // The owner is being destroyed: StopAll, and its records forget it, so that a routine running right
  // now (one that destroyed its own component) ends at its next co_await without the scheduler ever
  // reading the freed component again.
  void ReleaseOwner(const Component& owner);
  bool IsRunning(RoutineId id) const;
  std::size_t count() const;  // routines not yet ended
  void Clear();

  // --- Frame passes ---------------------------------------------------------------------------------
  // The routine phase of frame `frame` (scaled time `time`, real time `realtime`).
  void ResumeFramePass(std::int64_t frame, double time, double realtime);
  void ResumeEndOfFrame();
  // After each fixed step.
  void ResumeFixedStep();

  // Counters the awaitables record (see detail::BeginRoutineWait).
  std::int64_t endOfFrameCounter() const { return endOfFrameCounter_; }
  std::int64_t fixedStepCounter() const { return fixedStepCounter_; }

 private:
  struct Record {
    RoutineId id = 0;
    const Component* owner = nullptr;
    Routine routine;
    RoutineWait wait;
    bool running = false;
    bool stopRequested = false;
    bool ended = false;
  };
  void Resume(Record& r);
  void End(Record& r);
  void Compact();
  template <class Due>
  void Pass(Due&& due);

  Engine& engine_;
  std::vector<std::unique_ptr<Record>> records_;
  RoutineId nextId_ = 1;
  int passDepth_ = 0;
  bool needsCompact_ = false;
  std::int64_t endOfFrameCounter_ = 0;
  std::int64_t fixedStepCounter_ = 0;
};

}  // namespace platform::engine
