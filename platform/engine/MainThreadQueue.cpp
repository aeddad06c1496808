/*
 * Collects actions under a mutex and runs them in batches on the thread that calls Drain. The
 * mutex guards the queue and the main thread's id, but is not held while an action runs, so an
 * action can call back into the queue without deadlock.
 */
#include "platform/engine/MainThreadQueue.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/LogContext.h"

namespace platform::engine {

MainThreadQueue::MainThreadQueue(EngineLog* log) : log_(log ? log : &EngineLog::Global()) {}

void MainThreadQueue::Post(std::function<void()> action) {
  // Calling an empty std::function would throw bad_function_call in Drain.
  if (!action) return;
  std::lock_guard lock(mutex_);
  actions_.push_back(std::move(action));
}

std::size_t MainThreadQueue::Drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // A default id stands for "not known yet", so an id given earlier to SetMainThread is kept.
    if (mainThread_ == std::thread::id{}) mainThread_ = std::this_thread::get_id();
    // Taking the whole batch at once means an action that posts itself again cannot keep this
    // Drain from returning.
    batch.swap(actions_);
  }
  std::size_t ran = 0;
  for (auto& action : batch) {
    ++ran;
    LogContext context("main-thread action");
    try {
      action();
    } catch (const std::exception& e) {
      log_->LogException(e);
    } catch (...) {
      log_->LogException(std::string_view("unknown exception in a main-thread action"));
    }
    action = nullptr;  // release captures now, on the main thread
  }
  return ran;
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return actions_.size();
}

void MainThreadQueue::Clear() {
  std::deque<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(actions_);
  // `dropped` is destroyed after the lock is released (declared first): captures may post or log.
}

void MainThreadQueue::SetMainThread(std::thread::id id) {
  std::lock_guard lock(mutex_);
  mainThread_ = id;
}

bool MainThreadQueue::IsMainThread() const {
  std::lock_guard lock(mutex_);
  return mainThread_ == std::thread::id{} || mainThread_ == std::this_thread::get_id();
}

}  // namespace platform::engine
