// AsyncOperation: an operation that completes later (a scene load, an HTTP request, ...). It ends
// exactly once with Complete(); completion callbacks then run in the order added, and routines that
// co_await it continue in the routine phase of the next frame. Main thread only: work finished on
// another thread posts Complete() through the MainThreadQueue. Subclasses add their results.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace platform::engine {

class AsyncOperation {
 public:
  using Callback = std::function<void(AsyncOperation&)>;

  AsyncOperation() = default;
  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  bool isDone() const { return done_.load(std::memory_order_acquire); }  // readable from any thread
  // 0..1; 1 once done.
  float progress() const { return isDone() ? 1.0f : progress_; }
  void SetProgress(float progress) { progress_ = progress; }

  // Scene loads: while false the load waits (progress 0.9) and the scene's objects are not made yet;
  // true (the default) lets it finish as soon as it is ready. Other operations ignore it.
  bool allowSceneActivation() const { return allowSceneActivation_; }
  void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }

  // Runs `callback` when the operation completes; at once when it already has. A callback that throws
  // is logged as an exception and the others still run.
  void OnCompleted(Callback callback);

  // Marks the operation done and runs the completion callbacks. Only the first call counts.
  void Complete();

 private:
  std::atomic<bool> done_{false};
  float progress_ = 0.0f;
  bool allowSceneActivation_ = true;
  std::vector<Callback> callbacks_;
};

}  // namespace platform::engine
