/*
 * Tracks whether the left button holds the control down; a press needs an interactable control,
 * but release does not, so turning interactable off in mid-press cannot leave the flag set.
 */
#include "platform/ui/Selectable.h"

namespace platform::ui {

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled();
}

void Selectable::Awake() {
  if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left && IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left) pressed_ = false;
}

void Selectable::OnDisable() {
  pressed_ = false;
}

}  // namespace platform::ui
