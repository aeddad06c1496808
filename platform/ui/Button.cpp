/*
 * Turns left clicks and direct Press() calls into onClick invocations, both gated by
 * IsInteractable().
 */
#include "platform/ui/Button.h"

namespace platform::ui {

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  Press();
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick_.Invoke();
  return true;
}

}  // namespace platform::ui
