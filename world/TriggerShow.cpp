/*
 * Switches the two variants of a model against each other on trigger notifications. Start and both
 * notifications end in ShowNear, which looks the two objects up, gives them opposite active flags
 * and records the state that nearShown answers.
 */
#include "world/TriggerShow.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "world/ResourceManager.h"

void TriggerShow::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("TriggerShow")) return;
  auto type = registry.Register<TriggerShow>("TriggerShow");
  ContentRef::Field(type, "go_Far", &TriggerShow::go_Far);
  ContentRef::Field(type, "go_Near", &TriggerShow::go_Near);
}

// A reference that resolves to no object is skipped, so a model with one variant still switches
// that one.
void TriggerShow::ShowNear(bool near) {
  go_Far.Resolve(*this);
  go_Near.Resolve(*this);
  if (go_Far) go_Far->SetActive(!near);
  if (go_Near) go_Near->SetActive(near);
  near_ = near;
}

void TriggerShow::Start() {
  ShowNear(false);
}

void TriggerShow::OnTriggerEnter(platform::physics::Collider& other) {
  platform::engine::SceneObject* camera = ResourceManager::m_VireCamera.get();
  if (camera && &other.gameObject() == camera) ShowNear(true);
}

void TriggerShow::OnTriggerExit(platform::physics::Collider& other) {
  platform::engine::SceneObject* camera = ResourceManager::m_VireCamera.get();
  if (camera && &other.gameObject() == camera && other.CompareTag("Camera")) ShowNear(false);
}
