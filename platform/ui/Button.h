// Button: a control whose click runs its listeners. A click counts while the button is
// interactable and active; clicks on an inactive panel or a disabled button do nothing.
// Listeners added at run time are not copied into clones (a clone starts without listeners).
// Main thread.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace platform::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Button() = default;
  Button(const Button& other) : Selectable(other) {}

  UIEvent<>& onClick() { return onClick_; }

  // A left click while interactable invokes onClick.
  void OnPointerClick(PointerEventData& eventData) override;
  // Invokes onClick when the button is interactable (what a click does); answers whether it did.
  bool Press();

 private:
  UIEvent<> onClick_;
};

}  // namespace platform::ui
