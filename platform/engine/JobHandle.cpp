/*
 * Implements the job state that handles share: Finish records outcome and error under the mutex,
 * then wakes the threads blocked in Complete. A handle without state reads as Done with no error.
 */
#include "platform/engine/JobHandle.h"

namespace platform::engine {

void JobHandle::State::Finish(Outcome o, std::exception_ptr e) {
  {
    std::lock_guard lock(mutex);
    if (outcome != Outcome::Pending) return;  // a job ends exactly once
    outcome = o;
    error = std::move(e);
  }
  cv.notify_all();
}

bool JobHandle::IsCompleted() const {
  return outcome() != Outcome::Pending;
}

void JobHandle::Complete() const {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  // The predicate covers a job that ended before the wait began, as well as spurious wakeups.
  state_->cv.wait(lock, [&] { return state_->outcome != Outcome::Pending; });
}

JobHandle::Outcome JobHandle::outcome() const {
  if (!state_) return Outcome::Done;
  std::lock_guard lock(state_->mutex);
  return state_->outcome;
}

std::exception_ptr JobHandle::exception() const {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

}  // namespace platform::engine
