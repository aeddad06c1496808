// ToggleGroup: makes its toggles mutually exclusive. At most one registered toggle is on; without
// allowSwitchOff exactly one is on as soon as the group has toggles (a toggle registering with a
// group that has none on is turned on). Toggles register while they are enabled and active; the
// rules hold while the group itself is enabled and active. Main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform::ui {

class Toggle;

class ToggleGroup : public engine::Component {
 public:
  ToggleGroup() = default;
  // A clone starts with no toggles; the cloned toggles register with it when they are enabled.
  ToggleGroup(const ToggleGroup& other) : Component(other), allowSwitchOff_(other.allowSwitchOff_) {}

  bool allowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool on);

  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);
  // Turns every other toggle off (with their change events when `notify`).
  void NotifyToggleOn(Toggle& toggle, bool notify = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;  // the toggles that are on
  std::vector<Toggle*> toggles() const;        // all registered, in registration order
  // Turns every toggle off, even without allowSwitchOff (as the real toolkit does).
  void SetAllTogglesOff(bool notify = true);
  // With switch-off not allowed and none on, turns the first toggle on; with several on, keeps the
  // first one that is on.
  void EnsureValidState();

  void OnEnable() override;

 private:
  bool allowSwitchOff_ = false;
  std::vector<engine::Handle<Toggle>> toggles_;
};

}  // namespace platform::ui
