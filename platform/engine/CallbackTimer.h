// CallbackTimer: where a frame's time went, for a run that asks (Engine::SetCallbackTiming). While one is
// installed on a thread, every LogContext that thread opens (component callbacks, hooks, timers, routines,
// main-thread actions, the frame itself) is timed, and the timer keeps the context with the most time of
// its own: its time less that of the contexts opened inside it. The frame's own context thus stands for
// the engine's work outside every callback. The description is made only when a context becomes the
// longest, so a frame pays two clock reads a context. One thread (the one that installed it).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform::engine {

class LogContext;
class CallbackTimer;

namespace detail {
extern constinit thread_local CallbackTimer* callbackTimer;
}  // namespace detail

class CallbackTimer {
 public:
  using Clock = std::chrono::steady_clock;

  // Installs this timer on the calling thread for the scope (the previous one comes back after it).
  explicit CallbackTimer(double reportFromMs = 0.0) : reportFromNs_(reportFromMs * 1e6) {
    outer_ = detail::callbackTimer;
    detail::callbackTimer = this;
  }
  ~CallbackTimer() { detail::callbackTimer = outer_; }
  CallbackTimer(const CallbackTimer&) = delete;
  CallbackTimer& operator=(const CallbackTimer&) = delete;

  // The context with the most time of its own so far: its line as a log trace names it ("Spinner.Update on
  // 'door'", "in frame 12"), and that time in milliseconds. Empty with 0 ms when none took reportFromMs.
  const std::string& longest() const { return longest_; }
  double longestMs() const { return longestNs_ / 1e6; }

  static std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  }
  // Called by LogContext when a timed context closes with `self` nanoseconds of its own.
  void Consider(const LogContext& context, std::int64_t self);

 private:
  CallbackTimer* outer_ = nullptr;
  double reportFromNs_;
  double longestNs_ = 0;
  std::string longest_;
};

}  // namespace platform::engine
