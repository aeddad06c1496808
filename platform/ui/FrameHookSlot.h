// FrameHookSlot: a component's registration of one engine frame hook. It removes the hook when
// reset or destroyed, and a copy (a cloned component) starts without one, so a clone never removes
// its original's hook. Main thread.
#pragma once

#include <functional>

#include "platform/engine/FramePhase.h"

namespace platform::engine {
class Engine;
}

namespace platform::ui {

class FrameHookSlot {
 public:
  FrameHookSlot() = default;
  FrameHookSlot(const FrameHookSlot&) {}
  FrameHookSlot& operator=(const FrameHookSlot&) { return *this; }
  ~FrameHookSlot() { Reset(); }

  // Adds fn to the current engine at `phase`, replacing a hook held before.
  void Set(engine::FramePhase phase, std::function<void()> fn);
  // Removes the hook (if its engine is still the current one).
  void Reset();
  bool active() const { return id_ != 0; }

 private:
  engine::Engine* engine_ = nullptr;
  int id_ = 0;
};

}  // namespace platform::ui
