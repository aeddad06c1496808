// Selectable: base of the UI controls the user operates (button, toggle, input field). A control
// answers the pointer only while it is interactable: its own flag, the component enabled and its
// object active in the hierarchy. Main thread.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"

namespace platform::ui {

class Selectable : public engine::Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // The graphic that shows the control's state (usually the Image on the same object).
  Graphic* targetGraphic() const { return targetGraphic_.get(); }
  void SetTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }

  // interactable, enabled and active in the hierarchy.
  bool IsInteractable() const;
  // Held down by the pointer right now (between pointer down and up while interactable).
  bool isPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnDisable() override;
  void Awake() override;

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;

 private:
  bool interactable_ = true;
  engine::Handle<Graphic> targetGraphic_;
  bool pressed_ = false;
};

}  // namespace platform::ui
