#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace platform::ui {

void ToggleGroup::SetAllowSwitchOff(bool on) {
  allowSwitchOff_ = on;
  EnsureValidState();
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  for (const auto& t : toggles_) {
    if (t.get() == &toggle) return;
  }
  toggles_.emplace_back(&toggle);
  // A group that must keep one toggle on and has none on takes the newcomer as its choice. (A
  // newcomer that is on wins over the current choice: Toggle::OnEnable notifies the group.)
  if (!allowSwitchOff_ && isActiveAndEnabled() && !AnyTogglesOn()) {
    toggle.isOn_ = true;
    toggle.ShowGraphic();
    toggle.onValueChanged_.Invoke(true);
  }
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  std::erase_if(toggles_, [&](const engine::Handle<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  for (Toggle* t : toggles()) {
    if (t == &toggle || !t->isOn()) continue;
    // Turned off directly: the group rule "the last one stays on" does not apply while another
    // toggle is taking over.
    t->isOn_ = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged_.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles()) {
    if (t->isOn()) out.push_back(t);
  }
  return out;
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  for (const auto& t : toggles_) {
    if (t) out.push_back(t.get());
  }
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  for (Toggle* t : ActiveToggles()) {
    t->isOn_ = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged_.Invoke(false);
  }
}

void ToggleGroup::EnsureValidState() {
  const std::vector<Toggle*> all = toggles();
  const std::vector<Toggle*> on = ActiveToggles();
  if (!allowSwitchOff_ && on.empty() && !all.empty()) {
    Toggle* first = all.front();
    first->isOn_ = true;
    first->ShowGraphic();
    first->onValueChanged_.Invoke(true);
  } else if (on.size() > 1) {
    NotifyToggleOn(*on.front());
  }
}

void ToggleGroup::OnEnable() {
  EnsureValidState();
}

}  // namespace platform::ui
