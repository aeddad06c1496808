#include "world/DigitalVisibleControl.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WallClock.h"
#include "world/ResourceManager.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

void DigitalVisibleControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("DigitalVisibleControl")) return;
  registry.Register<DigitalVisibleControl>("DigitalVisibleControl")
      .Field("visibleRange", &DigitalVisibleControl::visibleRange)
      .Field("RangeControl", &DigitalVisibleControl::RangeControl)
      .Field("TimeControl", &DigitalVisibleControl::TimeControl)
      .Field("isDayActive", &DigitalVisibleControl::isDayActive)
      .Field("visebleEarlyTime", &DigitalVisibleControl::visebleEarlyTime)
      .Field("visibleLaterTime", &DigitalVisibleControl::visibleLaterTime);
}

void DigitalVisibleControl::Start() {
  viewer = ResourceManager::m_VireCamera;
  children.clear();
  for (platform::engine::Transform* child : transform().children())
    children.emplace_back(&child->gameObject());
}

void DigitalVisibleControl::Update() {
  if (!RangeControl && !TimeControl) return;
  // Decide first, then switch once: when the rules disagree, switching to each rule's answer in turn
  // would disable and re-enable the children every frame, restarting their effects and animators.
  if (RangeControl) {
    SceneObject* camera = viewer.get();
    if (!camera) return;  // the time rule waits for the viewer too
    const auto a = transform().position();
    const auto b = camera->transform().position();
    inRange = std::hypot(a.x - b.x, a.z - b.z) <= visibleRange;
  }
  if (TimeControl) {  // with both rules on, the hour decides
    const int hour = platform::engine::WallClock::Current()->Now().hour;
    inRange = isDayActive ? (visebleEarlyTime <= hour && hour <= visibleLaterTime)
                          : (hour <= visebleEarlyTime || hour >= visibleLaterTime);
  }
  Apply();
}

void DigitalVisibleControl::Apply() {
  for (const Handle<SceneObject>& child : children)
    if (SceneObject* object = child.get(); object && object->activeSelf() != inRange)
      object->SetActive(inRange);
}
