// CallbackTimer: where a frame's time went, for a run that asks (Engine::SetCallbackTiming). While one is
// installed on a thread, every LogContext that thread opens (component callbacks, hooks, timers, routines,
// main-thread actions, the frame itself) is timed, and the timer keeps the context with the most time of
// its own: its time less that of the contexts opened inside it. The frame's own context thus stands for
// the engine's work outside every callback. A run can have work done on the thread for someone else left
// out (what an outside library's stand-in does inside a call, which the real library does elsewhere): the
// timer's clock then stands still while that work runs, so a callback's time is on the same split as the
// run's frame costs. The description is made only when a context becomes the longest, so a frame pays two
// clock reads a context (and two reads of the left-out work, when there is some). One thread (the one that
// installed it).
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

  // Seconds of the calling thread's work to leave out, counted from any start (it only has to grow).
  using LeftOut = double (*)();
  // The clock the timer reads, nanoseconds from any start: the steady clock unless a test gives its own,
  // whose callbacks then take exactly the time the test says.
  using Ticks = std::int64_t (*)();

  // Installs this timer on the calling thread for the scope (the previous one comes back after it).
  explicit CallbackTimer(double reportFromMs = 0.0, LeftOut leftOut = nullptr, Ticks ticks = nullptr)
      : reportFromNs_(reportFromMs * 1e6), leftOut_(leftOut), ticks_(ticks) {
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

  // The timer's clock, nanoseconds: its clock (the steady clock by default) less the work left out.
  std::int64_t Now() const {
    const std::int64_t now =
        ticks_
            ? ticks_()
            : std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return leftOut_ ? now - static_cast<std::int64_t>(leftOut_() * 1e9) : now;
  }
  // Called by LogContext when a timed context closes with `self` nanoseconds of its own.
  void Consider(const LogContext& context, std::int64_t self);

 private:
  CallbackTimer* outer_ = nullptr;
  double reportFromNs_;
  LeftOut leftOut_;
  Ticks ticks_;
  double longestNs_ = 0;
  std::string longest_;
};

}  // namespace platform::engine
