// AsyncTask: the SDK's main-thread action queue (AsyncTask<>, static: AddTask from any thread, Update once
// per frame on the main thread) and AsyncTask<T>, a result that arrives later (a permission answer, on the
// host's thread) with continuations that run on the main thread through that queue.
//
// AsyncTask<>: the queue lock is re-entrant and held while Update runs the actions, so an action that queues
// another sees it run in the same pass, and AddTask from another thread waits until the pass is over. An
// exception thrown by an action leaves Update after the lock is released; the actions still queued run at the
// next call.
//
// AsyncTask<T>: completing the task and adding a continuation exclude each other, so a continuation added
// while the task completes runs exactly once. Continuations added before completion run on the main thread at
// the next AsyncTask<>::Update, in the order they were added; one added after completion runs at once on the
// thread that adds it.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "sdk/WaitForAsynTaskCompletionYieldInstruction.h"

namespace OrvaneARSDK {

template <class T = void>
class AsyncTask;

template <>
class AsyncTask<void> {
 public:
  // Any thread.
  static void AddTask(std::function<void()> action);
  // Main thread: runs queued actions until the queue is empty.
  static void Update();
  // Actions waiting (any thread).
  static std::size_t PendingCount();
  // Drops the actions still waiting (a new app run starts with an empty queue). Main thread, between runs.
  static void ResetStatics();

 private:
  static std::recursive_mutex for_lock;
  static std::deque<std::function<void()>> actionQueue;
};

template <class T>
class AsyncTask : public std::enable_shared_from_this<AsyncTask<T>> {
 public:
  using CompletionAction = std::function<void(T)>;

  // A task completed at once with `result`.
  static std::shared_ptr<AsyncTask> FromResult(T result) {
    std::shared_ptr<AsyncTask> task(new AsyncTask());
    task->TaskResult_ = std::move(result);
    task->IsTaskCompleted_.store(true, std::memory_order_release);
    return task;
  }
  // A pending task; `asyncOperationComplete` receives its completion action (callable once, from any thread;
  // later calls are ignored).
  static std::shared_ptr<AsyncTask> Pending(CompletionAction& asyncOperationComplete) {
    std::shared_ptr<AsyncTask> task(new AsyncTask());
    asyncOperationComplete = [task](T result) { task->Complete(std::move(result)); };
    return task;
  }

  // Any thread.
  bool IsTaskCompleted() const { return IsTaskCompleted_.load(std::memory_order_acquire); }
  // The result; meaningful once IsTaskCompleted() (it does not change afterwards).
  const T& TaskResult() const { return TaskResult_; }

  // Runs the continuation at once when the task is completed, else after completion on the main thread.
  std::shared_ptr<AsyncTask> ThenAction(std::function<void(T)> actionAfterTask) {
    {
      std::lock_guard lock(mutex_);
      if (!IsTaskCompleted()) {
        if (!actionListAfterTaskCompletion) actionListAfterTaskCompletion.emplace();
        actionListAfterTaskCompletion->push_back(std::move(actionAfterTask));
        return this->shared_from_this();
      }
    }
    actionAfterTask(TaskResult_);
    return this->shared_from_this();
  }

  OrvaneARInternal::WaitForAsynTaskCompletionYieldInstruction<T> GetWaitForCompletionYieldInstruction() {
    return OrvaneARInternal::WaitForAsynTaskCompletionYieldInstruction<T>(this->shared_from_this());
  }

 private:
  AsyncTask() = default;

  void Complete(T result) {
    std::optional<std::vector<std::function<void(T)>>> continuations;
    {
      std::lock_guard lock(mutex_);
      if (IsTaskCompleted()) return;
      TaskResult_ = std::move(result);
      IsTaskCompleted_.store(true, std::memory_order_release);
      continuations.swap(actionListAfterTaskCompletion);
    }
    if (continuations && !continuations->empty()) {
      auto self = this->shared_from_this();
      AsyncTask<>::AddTask([self, list = std::move(*continuations)] {
        for (const auto& continuation : list)
          continuation(self->TaskResult_);
      });
    }
  }

  mutable std::mutex mutex_;
  T TaskResult_{};
  std::atomic<bool> IsTaskCompleted_{false};
  std::optional<std::vector<std::function<void(T)>>> actionListAfterTaskCompletion;
};

}  // namespace OrvaneARSDK
