// MainThreadQueue: the one way for other threads (HTTP worker, host callbacks, worker jobs, tracking
// engine callbacks) to get work done on the main thread. Post from any thread; the frame runner
// drains it on the main thread.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::engine {

class EngineLog;

class MainThreadQueue {
 public:
  // Exceptions thrown by actions are logged to `log` (EngineLog::Global() when null).
  explicit MainThreadQueue(EngineLog* log = nullptr);
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Any thread. Actions run in the order they were posted.
  void Post(std::function<void()> action);

  // Main thread. Runs every action posted before this call started, in order; actions posted while
  // draining (also by the actions themselves) wait for the next Drain. An exception escaping one
  // action is caught and logged as an exception, and the remaining actions still run. Returns the
  // number of actions run. The first Drain records the calling thread as the main thread.
  std::size_t Drain();

  std::size_t pending() const;  // any thread
  void Clear();                 // drops pending actions without running them (engine teardown)

  // The main thread: the one set here or, when unset, the thread of the first Drain.
  void SetMainThread(std::thread::id id);
  bool IsMainThread() const;  // true on the main thread, or when no main thread is known yet

 private:
  EngineLog* log_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> actions_;
  std::thread::id mainThread_{};
};

}  // namespace platform::engine
