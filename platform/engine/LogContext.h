// LogContext: the callback a thread is running right now (a component's Update, a frame hook, a
// main-thread action, a worker job), kept as a chain of scopes on that thread. Messages logged
// through the EngineLog without a stack trace of their own get the open contexts as their trace,
// innermost first, one a line ("Spinner.Update on 'door'", "in frame 12"). Opening a context costs
// two thread-local pointer writes; the text is only made when something is logged. Any thread; a
// context belongs to the thread that opened it and is closed in reverse order (it is a scope), so it
// is never a local of a routine held across a co_await. While a CallbackTimer is installed on the thread,
// each context is also timed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/CallbackTimer.h"

namespace platform::engine {

class LogContext;
namespace detail {
extern constinit thread_local LogContext* innermostLogContext;
}  // namespace detail

class LogContext {
 public:
  // Makes the line for `subject` (never null when called) and `what`.
  using Describe = std::string (*)(const void* subject, const char* what);

  // `what` must outlive the scope (a literal). Without subject or describe the line is "in <what>".
  explicit LogContext(const char* what, const void* subject = nullptr, Describe describe = nullptr) noexcept
      : what_(what), subject_(subject), describe_(describe), outer_(detail::innermostLogContext) {
    detail::innermostLogContext = this;
    if (CallbackTimer* timer = detail::callbackTimer) [[unlikely]] {
      timer_ = timer;
      startNs_ = timer->Now();
    }
  }
  ~LogContext() {
    if (timer_) [[unlikely]]
      CloseTimed();
    detail::innermostLogContext = outer_;
  }
  LogContext(const LogContext&) = delete;
  LogContext& operator=(const LogContext&) = delete;

  // The calling thread's open contexts, innermost first, one a line; "" when none is open.
  static std::string CurrentTrace();
  // `subject` is being destroyed on this thread: open contexts naming it keep only their `what`, so
  // that nothing reads the dead object when a message is logged later in the same callback.
  static void Forget(const void* subject) noexcept;

  // This context's own line of a trace (without the ones around it).
  std::string Line() const;

 private:
  void CloseTimed() noexcept;

  const char* what_;
  const void* subject_;
  Describe describe_;
  LogContext* outer_;
  // Set while a CallbackTimer times this context: when it opened and how long the contexts opened
  // inside it took (nanoseconds).
  CallbackTimer* timer_ = nullptr;
  std::int64_t startNs_ = 0;
  std::int64_t innerNs_ = 0;
};

}  // namespace platform::engine
