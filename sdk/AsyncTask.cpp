/*
 * Keeps the main-thread queue as one first-in, first-out deque behind a single recursive mutex;
 * AddTask appends and Update drains.
 */
#include "sdk/AsyncTask.h"
#include "platform/engine/MainThreadCheck.h"

namespace OrvaneARSDK {

std::recursive_mutex AsyncTask<void>::for_lock;
std::deque<std::function<void()>> AsyncTask<void>::actionQueue;

void AsyncTask<void>::AddTask(std::function<void()> action) {
  std::lock_guard lock(for_lock);
  actionQueue.push_back(std::move(action));
}

void AsyncTask<void>::Update() {
  VESSA_ASSERT_MAIN_THREAD("AsyncTask::Update");
  std::lock_guard lock(for_lock);
  while (!actionQueue.empty()) {
    // Moved out and popped before it runs, so an action that throws is not run again and one that
    // queues more work can change the deque freely.
    std::function<void()> action = std::move(actionQueue.front());
    actionQueue.pop_front();
    // An empty function is skipped, since calling it would throw std::bad_function_call.
    if (action) action();
  }
}

void AsyncTask<void>::ResetStatics() {
  std::lock_guard lock(for_lock);
  actionQueue.clear();
}

std::size_t AsyncTask<void>::PendingCount() {
  std::lock_guard lock(for_lock);
  return actionQueue.size();
}

}  // namespace OrvaneARSDK
