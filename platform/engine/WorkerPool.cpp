/*
 * Runs queued jobs on a fixed set of threads and reports each outcome through a shared handle
 * state. Schedule appends under mutex_ and wakes one worker; Run takes jobs from the front and
 * finishes their states. Shutdown sets stopping_, cancels what is still queued, then joins the
 * threads.
 */
#include "platform/engine/WorkerPool.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/EngineLog.h"
#include "platform/engine/LogContext.h"

namespace platform::engine {

WorkerPool::WorkerPool(std::size_t threads, EngineLog* log) : log_(log ? log : &EngineLog::Global()) {
  threads = std::max<std::size_t>(1, threads);
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i)
    threads_.emplace_back([this] { Run(); });
  // Complete before the constructor returns, hence before a job can be scheduled, so
  // IsWorkerThread reads it without a lock.
  for (const auto& t : threads_)
    threadIds_.push_back(t.get_id());
}

WorkerPool::~WorkerPool() {
  Shutdown();
}

JobHandle WorkerPool::Schedule(std::function<void()> job) {
  auto state = std::make_shared<JobHandle::State>();
  if (!job) {
    state->Finish(JobHandle::Outcome::Done);
    return JobHandle(state);
  }
  {
    std::lock_guard lock(mutex_);
    // Tested under the lock that guards the push, so no job can enter the queue after Shutdown has
    // emptied it.
    if (!stopping_) {
      jobs_.push_back({std::move(job), state});
      cv_.notify_one();
      return JobHandle(state);
    }
  }
  state->Finish(JobHandle::Outcome::Cancelled);
  return JobHandle(state);
}

void WorkerPool::Shutdown() {
  // A worker would otherwise wait to join itself.
  if (IsWorkerThread()) throw std::logic_error("WorkerPool::Shutdown called from one of its own jobs");
  std::deque<Job> cancelled;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Taking the queue out lets the cancelled handles be finished without holding mutex_.
    cancelled.swap(jobs_);
  }
  cv_.notify_all();
  for (auto& job : cancelled)
    job.state->Finish(JobHandle::Outcome::Cancelled);
  cancelled.clear();
  // A second caller waits here until the first has joined, then finds no joinable thread.
  std::lock_guard joinLock(joinMutex_);
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

std::size_t WorkerPool::queued() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

std::size_t WorkerPool::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool WorkerPool::IsWorkerThread() const {
  const auto self = std::this_thread::get_id();
  return std::any_of(threadIds_.begin(), threadIds_.end(), [&](std::thread::id id) { return id == self; });
}

void WorkerPool::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping and nothing left to start
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
    }
    // Counted as running until its handle reports the end, whichever way the job ends.
    struct Ended {
      // The destructor runs after Finish, so someone woken by the handle may briefly still see the
      // job in running().
      WorkerPool& pool;
      ~Ended() {
        std::lock_guard lock(pool.mutex_);
        --pool.running_;
      }
    } ended{*this};
    LogContext context("worker job");
    try {
      job.fn();
      job.fn = nullptr;  // captures are released before the handle reports completion
      job.state->Finish(JobHandle::Outcome::Done);
    } catch (...) {
      auto error = std::current_exception();
      // On failure too, captures go before the handle reports the end.
      job.fn = nullptr;
      log_->LogException(error);
      job.state->Finish(JobHandle::Outcome::Failed, error);
    }
  }
}

}  // namespace platform::engine
