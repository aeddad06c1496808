/*
 * Spins the object in Update and switches the children gathered once in Start on or off by the
 * angle reached. A child attached after Start is never switched.
 */
#include "world/CoffeeRot.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

void CoffeeRot::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("CoffeeRot")) return;
  registry.Register<CoffeeRot>("CoffeeRot")
      .Field("speed_rate", &CoffeeRot::speed_rate)
      .Field("rotate_range", &CoffeeRot::rotate_range);
}

void CoffeeRot::Start() {
  children.clear();
  for (platform::engine::Transform* child : transform().children())
    children.emplace_back(&child->gameObject());
}

void CoffeeRot::Update() {
  transform().Rotate(platform::engine::Vector3::up(), speed_rate, platform::engine::Space::World);
  if (rotate_range.size() < 2) return;
  const float y = transform().localEulerAngles().y;
  // The range wraps through 0, hence the "or": with {300, 60}, angles 330 and 20 show the children
  // and 180 hides them.
  const bool show = y >= rotate_range[0] || y <= rotate_range[1];
  for (const auto& child : children)
    if (child && child->activeSelf() != show) child->SetActive(show);
}
