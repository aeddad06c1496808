// JobHandle: the caller's view of a job scheduled on the WorkerPool: ask whether it has ended, or wait
// for it. Copyable; all copies see the same job. Any thread.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace platform::engine {

class JobHandle {
 public:
  enum class Outcome { Pending, Done, Failed, Cancelled };

  JobHandle() = default;  // an empty handle: completed, nothing to wait for

  bool IsCompleted() const;  // ended: done, failed (threw) or cancelled (pool shut down first)
  // Waits until the job has ended. Do not call from a job of a one-thread pool on a job queued behind it.
  void Complete() const;
  Outcome outcome() const;
  std::exception_ptr exception() const;  // what a failed job threw (also logged as an exception)
  bool valid() const { return static_cast<bool>(state_); }

 private:
  friend class WorkerPool;
  struct State {
    mutable std::mutex mutex;
    std::condition_variable cv;
    Outcome outcome = Outcome::Pending;
    std::exception_ptr error;
    void Finish(Outcome o, std::exception_ptr e = nullptr);
  };
  explicit JobHandle(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};

}  // namespace platform::engine
