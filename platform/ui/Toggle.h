// Toggle: an on/off control. A click flips it; its check-mark graphic's object is shown while on.
// In a ToggleGroup, turning one on turns the others off, and unless the group allows switching off
// the last one on stays on. onValueChanged fires on every real change of the value, from clicks and
// from code alike (SetIsOnWithoutNotify excepted). Main thread.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UIEvent.h"

namespace platform::ui {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Toggle() = default;
  // A clone keeps the value, group and graphic but not the run-time listeners.
  Toggle(const Toggle& other);

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  // The group, or nullptr. Setting registers with the new group while the toggle is active.
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);
  // The check mark: its object is active exactly while the toggle is on.
  Graphic* graphic() const { return graphic_.get(); }
  void SetGraphic(Graphic* graphic);

  UIEvent<bool>& onValueChanged() { return onValueChanged_; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool isOn_ = false;
  engine::Handle<ToggleGroup> group_;
  engine::Handle<Graphic> graphic_;
  UIEvent<bool> onValueChanged_;
};

}  // namespace platform::ui
