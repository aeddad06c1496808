// The region marker (see the header).
#include "world/ObjectVisibleControl.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "world/ResourceManager.h"

void ObjectVisibleControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("ObjectVisibleControl")) return;
  registry.Register<ObjectVisibleControl>("ObjectVisibleControl")
      .Field("visibleRange", &ObjectVisibleControl::visibleRange)
      .Field("type", &ObjectVisibleControl::type);
}

void ObjectVisibleControl::Update() {
  platform::engine::SceneObject* camera = ResourceManager::m_VireCamera.get();
  // Without an active camera nothing is reported, not even "out of range".
  if (!camera || !camera->activeInHierarchy()) return;
  const platform::engine::Vector3 own = transform().position();
  const platform::engine::Vector3 seen = camera->transform().position();
  // Taking the marker's own y leaves only the x and z differences: a marker at (0, 0, 0) and a
  // camera at (3, 10, 4) give d = 5, in range for the default 20.
  const float d = platform::engine::Vector3::Distance(own, platform::engine::Vector3(seen.x, own.y, seen.z));
  if (callback) callback(d <= visibleRange, type);
}
