/*
 * Runs coroutines owned by components and resumes each when its wait is over. Start puts a routine
 * in a heap-allocated Record and runs it to its first co_await; the awaitable then describes its
 * wait through BeginRoutineWait, and the frame passes test that description and resume its leaf.
 * Routine code can start or stop routines while a loop is still using a record, so ended records
 * are only marked, and Compact erases them once passDepth_ is back to 0.
 */
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/LogContext.h"

namespace platform::engine {

namespace detail {
void BeginRoutineWait(Routine::handle_type h, RoutineWaitKind kind, double seconds) {
  RoutineWait* w = h.promise().wait;
  // The pointer is set by Start for a root routine and copied from the parent by NestedAwaiter for
  // a nested one, so it is null for a coroutine resumed in any other way.
  if (!w) throw std::logic_error("a routine awaits outside StartRoutine");
  Engine& engine = Engine::Current();
  w->kind = kind;
  // With nested routines this is the child's handle, so the next Resume enters the child directly;
  // the parent continues through FinalAwaiter when the child ends.
  w->leaf = h;
  // Cleared before the awaitable stores its own predicate or operation, which WaitUntil and
  // OperationAwaiter do after this call returns.
  w->predicate = nullptr;
  w->operation.reset();
  w->until = 0.0;
  switch (kind) {
    case RoutineWaitKind::Seconds:
      w->until = engine.frameTime() + seconds;
      break;
    case RoutineWaitKind::SecondsRealtime:
      w->until = engine.clock().realtimeSinceStartup() + seconds;
      break;
    default:
      break;
  }
  switch (kind) {
    case RoutineWaitKind::EndOfFrame:
      // If the counter is 5, the next ResumeEndOfFrame takes pass 5 and raises the counter to 6,
      // so this wait is due. A wait begun during that pass records 6 and is held for the following
      // one.
      w->since = engine.routines().endOfFrameCounter();
      break;
    case RoutineWaitKind::FixedStep:
      w->since = engine.routines().fixedStepCounter();
      break;
    default:
      w->since = engine.clock().frameCount();
      break;
  }
}
}  // namespace detail

namespace {
// Simulated frame times are sums of 1/30 s steps: compare with a little slack.
constexpr double kTimeSlack = 1e-6;
}  // namespace

RoutineScheduler::RoutineScheduler(Engine& engine) : engine_(engine) {}

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.valid() || routine.done()) return 0;
  auto record = std::make_unique<Record>();
  Record& r = *record;
  r.id = nextId_++;
  r.owner = &owner;
  r.routine = std::move(routine);
  // The promise keeps a raw pointer into the record. It stays valid when records_ grows because
  // the vector holds unique_ptrs and the Record itself does not move.
  r.routine.handle().promise().wait = &r.wait;
  r.wait.leaf = r.routine.handle();
  records_.push_back(std::move(record));
  // Holds off Compact while the routine runs, so a Stop called from inside it cannot free r.
  ++passDepth_;
  Resume(r);
  --passDepth_;
  // Read before Compact, which may free r.
  const RoutineId id = r.ended ? 0 : r.id;
  if (passDepth_ == 0) Compact();
  return id;
}

void RoutineScheduler::Resume(Record& r) {
  if (r.ended) return;
  std::coroutine_handle<> leaf = r.wait.leaf;
  // Reset first, so that a kind found after the resume was recorded by this run.
  r.wait.kind = RoutineWaitKind::None;
  r.running = true;
  {
    // Lines logged by the routine name it; ReleaseOwner clears the name when the owner dies inside.
    LogContext context("routine", r.owner, r.owner ? &Engine::DescribeCallback : nullptr);
    leaf.resume();
  }
  r.running = false;
  auto& promise = r.routine.handle().promise();
  // Checking the root promise is enough: NestedAwaiter rethrows a child's exception in its parent,
  // so it arrives here unless a parent catches it.
  if (promise.error) {
    std::exception_ptr e = promise.error;
    promise.error = nullptr;
    engine_.LogCallbackException("routine", e, r.owner);
    End(r);
    return;
  }
  // A stop requested during the run takes effect here, once the routine has suspended again.
  if (r.routine.done() || r.stopRequested) End(r);
}

void RoutineScheduler::End(Record& r) {
  if (r.ended) return;
  // Set before the frame is destroyed, so a destructor that stops this same routine finds it ended
  // and does nothing. The frame dies when `dying` leaves scope, after the wait is reset, and takes
  // nested children with it because their Routine objects live in the parent's frame.
  r.ended = true;
  needsCompact_ = true;
  // Destroying the frame runs destructors of the routine's locals; they may start or stop routines.
  Routine dying = std::move(r.routine);
  r.wait = RoutineWait{};
}

void RoutineScheduler::Stop(RoutineId id) {
  if (id == 0) return;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    Record& r = *records_[i];
    if (r.id != id || r.ended) continue;
    // A coroutine that is executing must not be destroyed, so it is only flagged and Resume ends
    // it.
    if (r.running) {
      r.stopRequested = true;
    } else {
      End(r);
    }
    break;
  }
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    Record& r = *records_[i];
    if (r.owner != &owner || r.ended) continue;
    if (r.running) {
      r.stopRequested = true;
    } else {
      End(r);
    }
  }
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::ReleaseOwner(const Component& owner) {
  // By index: a dying frame's locals run their destructors, which may start routines.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    Record& r = *records_[i];
    if (r.owner != &owner) continue;
    r.owner = nullptr;
    if (r.ended) continue;
    if (r.running) {
      r.stopRequested = true;
    } else {
      End(r);
    }
  }
  if (passDepth_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  for (const auto& r : records_) {
    // A routine flagged to stop already answers false here, although count() includes it until it
    // ends.
    if (r->id == id) return !r->ended && !r->stopRequested;
  }
  return false;
}

std::size_t RoutineScheduler::count() const {
  std::size_t n = 0;
  for (const auto& r : records_)
    n += r->ended ? 0 : 1;
  return n;
}

void RoutineScheduler::Clear() {
  // Keeps destructors that stop routines from compacting the list under this loop. The size is
  // read again at each step, so routines started by those destructors are ended too.
  ++passDepth_;
  for (std::size_t i = 0; i < records_.size(); ++i)
    End(*records_[i]);
  --passDepth_;
  records_.clear();
  needsCompact_ = false;
}

void RoutineScheduler::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  std::erase_if(records_, [](const std::unique_ptr<Record>& r) { return r->ended; });
}

template <class Due>
void RoutineScheduler::Pass(Due&& due) {
  ++passDepth_;
  // Routines started during the pass wait for the next one.
  const std::size_t n = records_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Record& r = *records_[i];
    // A record can be running here when a pass is entered from within a routine.
    if (r.ended || r.running) continue;
    bool ready = false;
    try {
      if (r.wait.kind == RoutineWaitKind::Until) {
        // The condition is the routine's code: what it logs names the routine.
        LogContext context("routine wait condition", r.owner, r.owner ? &Engine::DescribeCallback : nullptr);
        ready = due(r.wait);
      } else {
        ready = due(r.wait);
      }
    } catch (...) {
      engine_.LogCallbackException("routine wait condition", std::current_exception(), r.owner);
      End(r);
      continue;
    }
    if (ready) Resume(r);  // nothing when the condition ended the routine
  }
  --passDepth_;
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::ResumeFramePass(std::int64_t frame, double time, double realtime) {
  Pass([&](RoutineWait& w) {
    switch (w.kind) {
      case RoutineWaitKind::NextFrame:
        return w.since < frame;
      case RoutineWaitKind::Seconds:
        // A wait begun in frame 10 is due in frame 11 at the earliest, even with zero seconds.
        // With until at 2.5, a time of 2.4999995 already counts as reached.
        return w.since < frame && time + kTimeSlack >= w.until;
      case RoutineWaitKind::SecondsRealtime:
        return w.since < frame && realtime + kTimeSlack >= w.until;
      case RoutineWaitKind::Until: {
        if (w.since >= frame || !w.predicate) return w.since < frame;
        // Held here while it runs: it may end its own routine (destroying the owner), which clears w.
        std::function<bool()> predicate = std::move(w.predicate);
        const bool met = predicate();
        // Put back only if the wait is still the same one; End resets the kind to None, and the
        // predicate is then dropped.
        if (w.kind == RoutineWaitKind::Until && !w.predicate) w.predicate = std::move(predicate);
        return met;
      }
      case RoutineWaitKind::Operation:
        // There is no frame test, so an operation that completes before this phase resumes its
        // routine in the frame where the wait began.
        return !w.operation || w.operation->isDone();
      default:
        return false;
    }
  });
}

void RoutineScheduler::ResumeEndOfFrame() {
  // Waits begun during this pass (a routine awaiting EndOfFrame again) belong to the next frame's.
  const std::int64_t pass = endOfFrameCounter_++;
  Pass([&](const RoutineWait& w) { return w.kind == RoutineWaitKind::EndOfFrame && w.since <= pass; });
}

void RoutineScheduler::ResumeFixedStep() {
  const std::int64_t step = fixedStepCounter_++;
  Pass([&](const RoutineWait& w) { return w.kind == RoutineWaitKind::FixedStep && w.since <= step; });
}

}  // namespace platform::engine
