// The danger-area reporter (see the header).
#include "world/DangerAreaChecker.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Physics.h"

void DangerAreaChecker::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("DangerAreaChecker")) return;
  registry.Register<DangerAreaChecker>("DangerAreaChecker").Field("target", &DangerAreaChecker::targetPath);
}

// A target set in code before this runs wins over the content path. Descendants are tried before
// the scene-wide lookup, so a child with the same name hides a scene object.
void DangerAreaChecker::Awake() {
  if (target || targetPath.empty()) return;
  if (targetPath == ".") {
    target = platform::engine::Handle<platform::engine::SceneObject>(&gameObject());
  } else if (platform::engine::Transform* below = transform().Find(targetPath)) {
    target = platform::engine::Handle<platform::engine::SceneObject>(&below->gameObject());
  } else {
    target = platform::engine::SceneObject::Find(targetPath);
  }
}

void DangerAreaChecker::Update() {
  platform::engine::SceneObject* watched = target.get();
  if (!watched) return;
  // An inactive target is handled before the timer, so leaving is reported in the same frame
  // instead of up to a second later. The timer stands still meanwhile.
  if (!watched->activeInHierarchy()) {
    if (isInDangerArea) {
      isInDangerArea = false;
      if (callback) callback(false);
    }
    return;
  }
  // The timer starts at 0, so the first frame tests at once. After that, with frames of 0.25 s,
  // four frames count down from 1 and the fifth casts the ray.
  if (timer > 0.0f) {
    timer -= platform::engine::Engine::Current().clock().deltaTime();
    return;
  }
  timer = kTestInterval;
  platform::physics::RaycastHit hit;
  const bool onDanger = platform::physics::Physics::Raycast(
      watched->transform().position(), platform::engine::Vector3::down(), hit, kRayLength, kDangerLayerMask);
  // Only a change is reported. The flag is set before the callback, so code called from it already
  // sees the new state.
  if (onDanger && !isInDangerArea) {
    isInDangerArea = true;
    if (callback) callback(true);
  } else if (!onDanger && isInDangerArea) {
    isInDangerArea = false;
    if (callback) callback(false);
  }
}
