/*
 * Holds the clock, thread names and scripted failures that the host parts share. The times are
 * atomics, so reading the clock needs no lock, while names and failures sit behind one mutex. With
 * a time source, now() repeats the last published value, 0 before the first refresh.
 */
#include "standins/host/HostContext.h"

#include "platform/host/HostError.h"

namespace standins::host {

namespace {
std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

HostContext::HostContext(std::function<double()> timeSource)
    : timeSource_(std::move(timeSource)), realStartNanos_(SteadyNanos()) {}

double HostContext::now() const {
  if (timeSource_) return published_.load();
  // Real time is worked out on each call: 2,500,000,000 ns since the start gives 2.5.
  return static_cast<double>(SteadyNanos() - realStartNanos_.load()) * 1e-9;
}

double HostContext::refreshTime() {
  if (timeSource_) published_.store(timeSource_());
  return now();
}

void HostContext::restartRealTime() {
  realStartNanos_.store(SteadyNanos());
}

void HostContext::nameThread(std::thread::id id, std::string name) {
  std::lock_guard lock(mutex_);
  threadNames_.emplace_back(id, std::move(name));
}

std::string HostContext::threadName(std::thread::id id) const {
  std::lock_guard lock(mutex_);
  for (const auto& [tid, name] : threadNames_) {
    if (tid == id) return name;
  }
  return {};
}

void HostContext::forgetThread(std::thread::id id) {
  std::lock_guard lock(mutex_);
  // Thread ids can be reused after a join, so an old entry could name the wrong thread.
  std::erase_if(threadNames_, [&](const auto& entry) { return entry.first == id; });
}

void HostContext::setFailing(std::string method, bool failing) {
  std::lock_guard lock(mutex_);
  if (failing) {
    // Kept by method name alone: host classes sharing a name fail together.
    failing_.insert(std::move(method));
  } else {
    failing_.erase(method);
  }
}

bool HostContext::isFailing(std::string_view method) const {
  std::lock_guard lock(mutex_);
  return failing_.find(method) != failing_.end();
}

void HostContext::raiseIfFailing(std::string_view method) const {
  if (isFailing(method)) {
    throw platform::host::HostRaisedError("java.lang.IllegalStateException",
                                          std::string(method) + " failed (scripted host failure)");
  }
}

}  // namespace standins::host
