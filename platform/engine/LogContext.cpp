#include "platform/engine/LogContext.h"

namespace platform::engine {

namespace detail {
// Process-wide: each thread's innermost log context, pushed and popped by the contexts' scopes.
constinit thread_local LogContext* innermostLogContext = nullptr;
}  // namespace detail

std::string LogContext::Line() const {
  if (subject_ && describe_) {
    try {
      return describe_(subject_, what_);
    } catch (...) {
      // Describing failed (out of memory): fall back to the bare name below.
    }
  }
  return std::string("in ") + (what_ ? what_ : "?");
}

std::string LogContext::CurrentTrace() {
  std::string trace;
  for (const LogContext* c = detail::innermostLogContext; c; c = c->outer_) {
    if (!trace.empty()) trace += '\n';
    trace += c->Line();
  }
  return trace;
}

void LogContext::CloseTimed() noexcept {
  const std::int64_t took = timer_->Now() - startNs_;
  if (outer_ && outer_->timer_ == timer_) outer_->innerNs_ += took;
  timer_->Consider(*this, took - innerNs_);
}

void LogContext::Forget(const void* subject) noexcept {
  if (!subject) return;
  for (LogContext* c = detail::innermostLogContext; c; c = c->outer_) {
    if (c->subject_ == subject) c->subject_ = nullptr;
  }
}

}  // namespace platform::engine
