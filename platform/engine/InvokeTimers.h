// InvokeTimers: the engine's timers by method name (Component::Invoke / InvokeRepeating). A timer
// calls a method its component registered by name, in the timer phase of the first frame at or after
// its time (scaled seconds) and never in the frame it was set. Timers run in the order they were set.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Handle.h"

namespace platform::engine {

class Engine;
class Component;

class InvokeTimers {
 public:
  // A repeating timer catches up at most this many periods in one frame (then skips ahead).
  static constexpr int kMaxCatchUpPerFrame = 1000;

  explicit InvokeTimers(Engine& engine);

  // rateSeconds <= 0: call once.
  void Add(Component& owner, const std::string& method, double delaySeconds, double rateSeconds);
  void Cancel(const Component& owner, std::string_view method);
  void CancelAll(const Component& owner);
  bool IsInvoking(const Component& owner, std::string_view method) const;
  bool IsInvoking(const Component& owner) const;
  std::size_t count() const;
  void Clear();

  // The timer phase of frame `frame` at scaled time `time`.
  void RunDue(std::int64_t frame, double time);

 private:
  struct Timer {
    const Component* owner = nullptr;
    Handle<Component> handle;
    std::string method;
    double next = 0.0;
    double rate = 0.0;
    std::int64_t since = 0;
    bool cancelled = false;
  };
  void Compact();

  Engine& engine_;
  std::vector<Timer> timers_;
  int runDepth_ = 0;
  bool needsCompact_ = false;
};

}  // namespace platform::engine
