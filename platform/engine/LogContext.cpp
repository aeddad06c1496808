#include "platform/engine/LogContext.h"

namespace platform::engine {

namespace detail {
constinit thread_local LogContext* innermostLogContext = nullptr;
}  // namespace detail

std::string LogContext::CurrentTrace() {
  std::string trace;
  for (const LogContext* c = detail::innermostLogContext; c; c = c->outer_) {
    if (!trace.empty()) trace += '\n';
    if (c->subject_ && c->describe_) {
      try {
        trace += c->describe_(c->subject_, c->what_);
        continue;
      } catch (...) {
        // Describing failed (out of memory): fall back to the bare name below.
      }
    }
    trace += "in ";
    trace += c->what_ ? c->what_ : "?";
  }
  return trace;
}

void LogContext::Forget(const void* subject) noexcept {
  if (!subject) return;
  for (LogContext* c = detail::innermostLogContext; c; c = c->outer_) {
    if (c->subject_ == subject) c->subject_ = nullptr;
  }
}

}  // namespace platform::engine
