/*
 * Remembers which engine issued the hook id, so that Reset never hands the id to a different
 * engine that has become current since.
 */
#include "platform/ui/FrameHookSlot.h"

#include <utility>

#include "platform/engine/Engine.h"

namespace platform::ui {

void FrameHookSlot::Set(engine::FramePhase phase, std::function<void()> fn) {
  Reset();
  engine_ = &engine::Engine::Current();
  id_ = engine_->AddFrameHook(phase, std::move(fn));
}

void FrameHookSlot::Reset() {
  if (id_ && engine_ == engine::Engine::CurrentOrNull()) engine_->RemoveFrameHook(id_);
  id_ = 0;
  engine_ = nullptr;
}

}  // namespace platform::ui
