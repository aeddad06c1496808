/*
 * Runs posted jobs in order on one thread, with the lock released during each job so that jobs can
 * post more. A stop request refuses new jobs, but the loop ends only once the queue is empty.
 */
#include "standins/trevane/engine/RenderWorker.h"

namespace standin::trevane {

// The thread starts here and uses the other members at once, so thread_ must stay declared last.
RenderWorker::RenderWorker() : thread_([this] { Run(); }) {}

RenderWorker::~RenderWorker() {
  Stop();
}

void RenderWorker::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void RenderWorker::WaitIdle() {
  if (IsRenderThread()) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void RenderWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_one();
  if (!thread_.joinable()) return;
  if (IsRenderThread())
    thread_.detach();
  else
    thread_.join();
}

void RenderWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping and drained
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Keeps WaitIdle blocked while the queue is empty but the last job still runs.
    busy_ = true;
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace standin::trevane
