/*
 * Runs queued actions on one worker thread by comparing their times with the scenario clock of the
 * HostContext. One mutex guards the queue, flags and counters. One condition variable serves both
 * directions: schedule(), stop() and drain() wake the worker, and the worker wakes drain() after
 * each action. The mutex is released while an action runs, so an action may itself schedule more.
 */
#include "standins/host/HostThread.h"

#include <algorithm>
#include <exception>

namespace standins::host {

namespace {
// Longest sleep between looks at the clock; in real-time runs this bounds how late an action can start.
constexpr double kMaxWaitSeconds = 0.01;
}  // namespace

HostThread::HostThread(std::string name, std::shared_ptr<HostContext> context)
    : name_(std::move(name)), context_(std::move(context)) {}

HostThread::~HostThread() {
  stop();
}

void HostThread::start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { run(); });
  threadId_ = thread_.get_id();
  context_->nameThread(threadId_, name_);
}

void HostThread::stop() {
  std::thread t;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    // The handle is taken under the lock but joined outside it, because the worker needs the mutex
    // to see stop_ and leave run().
    t = std::move(thread_);
    while (!queue_.empty())
      queue_.pop();
  }
  cv_.notify_all();
  if (t.joinable()) {
    const auto id = t.get_id();
    t.join();
    context_->forgetThread(id);
  }
}

bool HostThread::running() const {
  std::lock_guard lock(mutex_);
  return thread_.joinable() && !stop_;
}

void HostThread::schedule(double at, std::function<void()> action) {
  {
    std::lock_guard lock(mutex_);
    queue_.push(Item{at, nextSeq_++, std::move(action)});
  }
  cv_.notify_all();
}

// A running action has already left the queue, so without busy_ drain() would return before it
// ends.
bool HostThread::idleLocked() const {
  return !busy_ && (queue_.empty() || queue_.top().at > context_->now());
}

int HostThread::drain(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const std::uint64_t before = ran_;
  cv_.notify_all();
  if (!thread_.joinable()) return 0;
  // An action already running on entry is waited for and counted too.
  const bool done = cv_.wait_for(lock, timeout, [&] { return stop_ || idleLocked(); });
  if (!done) return -1;
  return static_cast<int>(ran_ - before);
}

std::size_t HostThread::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::thread::id HostThread::id() const {
  std::lock_guard lock(mutex_);
  return threadId_;
}

std::vector<std::string> HostThread::errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

void HostThread::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!queue_.empty() && queue_.top().at <= context_->now()) {
      // priority_queue::top is const; the action is moved out through a copy of the item.
      Item item = queue_.top();
      queue_.pop();
      busy_ = true;
      lock.unlock();
      std::string error;
      try {
        item.action();
      } catch (const std::exception& e) {
        error = e.what();
      } catch (...) {
        error = "unknown failure";
      }
      item.action = nullptr;  // release captured state off the lock
      lock.lock();
      if (!error.empty()) errors_.push_back(name_ + ": " + error);
      busy_ = false;
      ++ran_;
      cv_.notify_all();
      continue;
    }
    double wait = kMaxWaitSeconds;
    // An action due in 0.004 s gives that wait; one due in 5 s is looked at again after 0.01 s.
    if (!queue_.empty()) wait = std::clamp(queue_.top().at - context_->now(), 0.0, kMaxWaitSeconds);
    cv_.wait_for(lock, std::chrono::duration<double>(wait));
  }
}

}  // namespace standins::host
