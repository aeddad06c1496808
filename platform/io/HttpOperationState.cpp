#include "platform/io/HttpOperationState.h"

#include "platform/io/HttpWorker.h"

namespace platform::io {

void HttpOperationState::RequestAbort() {
  if (finished_.load()) return;
  abortRequested_.store(true);
  if (auto worker = worker_.lock()) worker->Wake();
}

bool HttpOperationState::Finish(HttpResult result) {
  if (finished_.exchange(true)) return false;
  if (result.outcome != HttpOutcome::NetworkError) progress_.store(1.0f);
  result_ = std::move(result);
  // The result is written before the job is handed over; the poster's queue orders it before Deliver reads
  // it.
  poster_([self = shared_from_this()] { self->Deliver(); });
  return true;
}

void HttpOperationState::Deliver() {
  if (delivered_.exchange(true)) return;
  auto onComplete = std::move(onComplete_);
  onComplete_ = nullptr;
  auto waiters = std::move(waiters_);
  waiters_.clear();
  // Awaiting routines resume even when the completion throws; the exception still reaches the queue's owner.
  try {
    if (onComplete) onComplete(result_);
  } catch (...) {
    for (auto& waiter : waiters)
      waiter();
    throw;
  }
  for (auto& waiter : waiters)
    waiter();
}

void HttpOperationState::AddWaiter(std::function<void()> fn) {
  if (delivered_.load()) {
    fn();
    return;
  }
  waiters_.push_back(std::move(fn));
}

}  // namespace platform::io
