#include "platform/engine/CallbackTimer.h"

#include "platform/engine/LogContext.h"

namespace platform::engine {

namespace detail {
// Process-wide: each thread's timer of the callback it runs, set and put back around the call.
constinit thread_local CallbackTimer* callbackTimer = nullptr;
}  // namespace detail

void CallbackTimer::Consider(const LogContext& context, std::int64_t self) {
  const double ns = static_cast<double>(self);
  if (ns <= longestNs_ || ns < reportFromNs_) return;
  longestNs_ = ns;
  try {
    longest_ = context.Line();
  } catch (...) {
    longest_.clear();  // out of memory: the time still counts, unnamed
  }
}

}  // namespace platform::engine
