/*
 * Toggles the object's active state by its distance to a target. Awake adds an engine hook that
 * calls Check after the updates of each frame, and RemoveHook takes it off from both OnDestroy and
 * the destructor.
 */
#include "world/CheckRange.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

void CheckRange::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("CheckRange")) return;
  auto type = registry.Register<CheckRange>("CheckRange");
  type.Field("m_CheckRange", &CheckRange::m_CheckRange);
  ContentRef::Field(type, "m_Target", &CheckRange::m_Target);
}

// hook_ is not copied: sharing the number would let the copy remove the original's hook.
CheckRange::CheckRange(const CheckRange& other)
    : Component(other), m_Target(other.m_Target), m_CheckRange(other.m_CheckRange) {}

CheckRange::~CheckRange() {
  RemoveHook();
}

void CheckRange::RemoveHook() {
  // 0 means no hook, so a second removal does nothing.
  if (hook_ == 0) return;
  if (auto* engine = platform::engine::Engine::CurrentOrNull()) engine->RemoveFrameHook(hook_);
  hook_ = 0;
}

void CheckRange::Awake() {
  // Update stops with the object; the check must not, or a hidden object would never come back.
  platform::engine::Handle<CheckRange> self(this);
  hook_ = platform::engine::Engine::Current().AddFrameHook(platform::engine::FramePhase::AfterUpdate, [self] {
    // The handle is tested because the hook could otherwise run with a component that is gone.
    if (CheckRange* range = self.get(); range && range->enabled()) range->Check();
  });
}

void CheckRange::OnDestroy() {
  RemoveHook();
}

void CheckRange::Check() {
  if (!m_Target.Resolve(*this)) return;
  const float distance =
      platform::engine::Vector3::Distance(m_Target->transform().position(), transform().position());
  // At exactly m_CheckRange the object is shown.
  if (distance > static_cast<float>(m_CheckRange)) {
    Hide();
  } else {
    Show();
  }
}

void CheckRange::Show() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void CheckRange::Hide() {
  if (gameObject().activeSelf()) gameObject().SetActive(false);
}
