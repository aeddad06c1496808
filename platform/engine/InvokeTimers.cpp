/*
 * Keeps timers in a vector in the order they were set; RunDue walks it and calls the due methods
 * through the engine's SafeCall. Cancelling only flags an entry, since the vector must not shrink
 * while RunDue indexes into it, and Compact erases flagged entries once no run is in progress. A
 * timer holds its owner twice: the raw pointer is only compared for identity, while the handle
 * tells whether the component can still be called.
 */
#include "platform/engine/InvokeTimers.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace platform::engine {

namespace {
// Rounding in such sums can leave the time a hair under a timer's due time, which would delay its
// call by a whole frame.
constexpr double kTimeSlack = 1e-6;  // frame times are sums of 1/30 s steps
}

InvokeTimers::InvokeTimers(Engine& engine) : engine_(engine) {}

void InvokeTimers::Add(Component& owner, const std::string& method, double delaySeconds, double rateSeconds) {
  Timer t;
  t.owner = &owner;
  t.handle = Handle<Component>(&owner);
  t.method = method;
  t.next = engine_.frameTime() + std::max(0.0, delaySeconds);
  t.rate = rateSeconds;
  t.since = engine_.clock().frameCount();
  timers_.push_back(std::move(t));
}

void InvokeTimers::Cancel(const Component& owner, std::string_view method) {
  for (Timer& t : timers_) {
    if (t.owner == &owner && t.method == method && !t.cancelled) {
      t.cancelled = true;
      needsCompact_ = true;
    }
  }
  if (runDepth_ == 0) Compact();
}

void InvokeTimers::CancelAll(const Component& owner) {
  for (Timer& t : timers_) {
    if (t.owner == &owner && !t.cancelled) {
      t.cancelled = true;
      needsCompact_ = true;
    }
  }
  if (runDepth_ == 0) Compact();
}

bool InvokeTimers::IsInvoking(const Component& owner, std::string_view method) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
    return t.owner == &owner && !t.cancelled && t.method == method && t.handle;
  });
}

bool InvokeTimers::IsInvoking(const Component& owner) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return t.owner == &owner && !t.cancelled && t.handle; });
}

std::size_t InvokeTimers::count() const {
  return static_cast<std::size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; }));
}

void InvokeTimers::Clear() {
  timers_.clear();
}

void InvokeTimers::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

void InvokeTimers::RunDue(std::int64_t frame, double time) {
  // A count rather than a flag, so that a RunDue nested inside a called method does not compact
  // the vector under the outer loop.
  ++runDepth_;
  // Timers set while this runs wait for a later frame (their `since` is this frame).
  const std::size_t n = timers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    int calls = 0;
    while (true) {
      // Re-read each time: a called method may have added timers (reallocating) or cancelled this one.
      Timer& t = timers_[i];
      if (t.cancelled) break;
      if (!t.handle) {
        t.cancelled = true;
        needsCompact_ = true;
        break;
      }
      if (t.since >= frame || t.next > time + kTimeSlack) break;
      Component* owner = t.handle.get();
      // Copied because t may dangle once the called method adds a timer.
      const std::string method = t.method;
      // The timer moves on before the call, so a one-shot no longer counts as invoking while its
      // method runs, and that method may set it anew.
      if (t.rate > 0.0) {
        t.next += t.rate;
        // With a rate of 0.01 s and 20 s to make up, the 1000th call leaves next 10 s behind; it
        // then jumps to time + 0.01 and the remaining periods are dropped.
        if (++calls >= kMaxCatchUpPerFrame && t.next <= time) t.next = time + t.rate;
      } else {
        t.cancelled = true;
        needsCompact_ = true;
      }
      engine_.SafeCall(
          "Invoke", [&] { owner->CallMethod(method); }, owner);
    }
  }
  --runDepth_;
  if (runDepth_ == 0) Compact();
}

}  // namespace platform::engine
