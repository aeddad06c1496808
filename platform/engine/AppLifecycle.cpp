/*
 * Keeps current state in atomics for lock-free reads, and queues the matching events under a mutex
 * until they are taken.
 */
#include "platform/engine/AppLifecycle.h"

namespace platform::engine {

void AppLifecycle::SimulatePause(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
  events_.push_back({LifecycleEventType::Pause, paused});
}

void AppLifecycle::SimulateFocus(bool focused) {
  std::lock_guard lock(mutex_);
  focused_ = focused;
  events_.push_back({LifecycleEventType::Focus, focused});
}

void AppLifecycle::SimulateQuit() {
  quitRequested_ = true;
  QueueQuitOnce();
}

void AppLifecycle::RequestQuit(int exitCode) {
  // Stored before the flag, so a thread that sees quitRequested() also sees this code.
  exitCode_ = exitCode;
  quitRequested_ = true;
  QueueQuitOnce();
}

void AppLifecycle::QueueQuitOnce() {
  std::lock_guard lock(mutex_);
  // The exchange returns the old value: the first caller gets false and queues the event, later
  // ones return.
  if (quitQueued_.exchange(true)) return;
  events_.push_back({LifecycleEventType::Quit, true});
}

std::vector<LifecycleEvent> AppLifecycle::TakeEvents() {
  std::lock_guard lock(mutex_);
  std::vector<LifecycleEvent> out;
  out.swap(events_);
  return out;
}

bool AppLifecycle::hasEvents() const {
  std::lock_guard lock(mutex_);
  return !events_.empty();
}

}  // namespace platform::engine
