/*
 * Keeps an on/off value that clicks and code both change through Set, which asks the group,
 * updates the check mark and then tells the listeners. Enabling registers the toggle with its
 * group, and disabling or destroying it unregisters it.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

namespace platform::ui {

Toggle::Toggle(const Toggle& other)
    : Selectable(other), isOn_(other.isOn_), group_(other.group_), graphic_(other.graphic_) {}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get(); old && old != group) old->UnregisterToggle(*this);
  group_ = group;
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(*this);
    if (isOn_ && group->isActiveAndEnabled()) group->NotifyToggleOn(*this);
  }
}

void Toggle::SetGraphic(Graphic* graphic) {
  graphic_ = graphic;
  ShowGraphic();
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* g = group_.get();
  const bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
  // The last toggle on in a group that does not allow switching off stays on.
  if (!on && grouped && !g->allowSwitchOff()) {
    bool otherOn = false;
    for (Toggle* t : g->ActiveToggles())
      otherOn |= (t != this);
    // Returns before anything changes, so a refused switch-off fires no event and the check mark
    // stays.
    if (!otherOn) return;
  }
  // Written before the calls below, so a listener that sets the same value again returns at the
  // first check instead of recursing.
  isOn_ = on;
  ShowGraphic();
  if (on && grouped) g->NotifyToggleOn(*this, notify);
  if (notify) onValueChanged_.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  // A graphic on the toggle's own object is skipped, because deactivating that object would switch
  // off the toggle itself.
  if (Graphic* g = graphic_.get(); g && &g->gameObject() != &gameObject()) g->gameObject().SetActive(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.get()) {
    g->RegisterToggle(*this);
    if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(*this);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(*this);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(*this);
}

}  // namespace platform::ui
