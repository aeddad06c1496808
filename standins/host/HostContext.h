// What every part of the host stand-in shares: scenario time, the host's own thread names, scripted failures.
//
// Scenario time: with a time source (simulated clock), the source is read only by HostApp::Sync() on the
// thread that owns the clock, and everyone else (host threads included) reads the value published there; so
// the host never reads the engine's clock from its own threads. Without a source, time is real seconds since
// start.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/HostError.h"

namespace standins::host {

class HostContext {
 public:
  explicit HostContext(std::function<double()> timeSource);

  // Scenario seconds as last published (simulated) or now (real time). Any thread.
  double now() const;
  // Reads the time source and publishes it; returns the new time. Owner thread only.
  double refreshTime();
  bool simulated() const { return static_cast<bool>(timeSource_); }
  void restartRealTime();

  // Host threads by name ("driver", "answer"); "" for any other thread.
  void nameThread(std::thread::id id, std::string name);
  std::string threadName(std::thread::id id) const;
  void forgetThread(std::thread::id id);

  // Scripted failures: a failing host method raises a host error when called.
  void setFailing(std::string method, bool failing);
  bool isFailing(std::string_view method) const;
  // Raises the host's error for `method` when it is scripted to fail.
  void raiseIfFailing(std::string_view method) const;

  // UTC milliseconds at scenario time 0.
  std::atomic<std::int64_t> startUtcMillis{1767225600000};

 private:
  std::function<double()> timeSource_;
  std::atomic<double> published_{0.0};
  std::atomic<std::int64_t> realStartNanos_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::thread::id, std::string>> threadNames_;
  std::set<std::string, std::less<>> failing_;
};

// The service behind a host object, or the host's error when the host app is already gone.
template <class S>
std::shared_ptr<S> LockService(const std::weak_ptr<S>& service) {
  auto s = service.lock();
  if (!s)
    throw platform::host::HostRaisedError("java.lang.IllegalStateException", "the host app has stopped");
  return s;
}

// Wraps a host method handler so that it raises the scripted failure of `method` first.
template <class F>
auto Guarded(std::shared_ptr<HostContext> context, std::string method, F fn) {
  return [context = std::move(context), method = std::move(method), fn = std::move(fn)](auto&&... args) {
    context->raiseIfFailing(method);
    return fn(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace standins::host
