// WorkerPool: one small pool of threads for jobs that run off the main thread (image encoding, file
// writes, detection pre-checks). Jobs start in the order scheduled. Schedule from any thread; a job
// that needs the scene posts to the MainThreadQueue.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/JobHandle.h"

namespace platform::engine {

class EngineLog;

class WorkerPool {
 public:
  static constexpr std::size_t kDefaultThreads = 2;

  // Exceptions escaping a job are logged to `log` (EngineLog::Global() when null) and end it as Failed.
  explicit WorkerPool(std::size_t threads = kDefaultThreads, EngineLog* log = nullptr);
  ~WorkerPool();  // Shutdown()
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  JobHandle Schedule(std::function<void()> job);
  // Jobs not yet started end as Cancelled; running jobs are waited for; threads are joined.
  // Later Schedule calls give already-cancelled handles. Idempotent. Not from a job of this pool.
  void Shutdown();

  std::size_t threadCount() const { return threads_.size(); }
  std::size_t queued() const;   // scheduled, not yet started
  std::size_t running() const;  // started, not yet ended
  bool IsWorkerThread() const;  // the calling thread is one of this pool's

 private:
  struct Job {
    std::function<void()> fn;
    std::shared_ptr<JobHandle::State> state;
  };
  void Run();

  EngineLog* log_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::size_t running_ = 0;                 // guarded by mutex_
  std::mutex joinMutex_;                    // one Shutdown joins at a time
  std::vector<std::thread> threads_;        // fixed after construction
  std::vector<std::thread::id> threadIds_;  // fixed after construction
};

}  // namespace platform::engine
