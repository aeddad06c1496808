/*
 * Turns pointer press and release into a flag that Update polls, so the action repeats once a
 * frame while held.
 */
#include "world/ControlButton.h"

#include "platform/engine/ComponentRegistry.h"

void ControlButton::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("ControlButton")) registry.Register<ControlButton>("ControlButton");
}

void ControlButton::OnPointerDown(platform::ui::PointerEventData& /*eventData*/) {
  m_IsDown = true;
}

void ControlButton::OnPointerUp(platform::ui::PointerEventData& /*eventData*/) {
  m_IsDown = false;
}

void ControlButton::Update() {
  // Calling an empty std::function would throw, so an unset action is skipped.
  if (m_IsDown && PressOnUpdate) PressOnUpdate();
}
