// The occlusion reporter (see the header).
#include "recognition/RgbOcclusionChecker.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "world/ResourceManager.h"

void RgbOcclusionChecker::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // A second call leaves the first registration in place.
  if (registry.HasType("RgbOcclusionChecker")) return;
  registry.Register<RgbOcclusionChecker>("RgbOcclusionChecker").Field("range", &RgbOcclusionChecker::range);
}

void RgbOcclusionChecker::Update() {
  // While there is no camera object, nothing is reported, not even "out of range".
  platform::engine::SceneObject* viewer = ResourceManager::m_VireCamera.get();
  if (!viewer) return;
  const float d = platform::engine::Vector3::Distance(viewer->transform().position(), transform().position());
  // The comparison is strict: with range 10, distance 9.9 reports true and 10.0 false.
  if (callback) callback(d < static_cast<float>(range));
}
