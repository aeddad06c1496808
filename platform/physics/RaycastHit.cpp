/*
 * Each accessor tests the collider handle before following it and nothing is cached, so the
 * answers reflect the collider's state at the call, not at the ray cast.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics {

platform::engine::SceneObject* RaycastHit::gameObject() const {
  return collider ? &collider->gameObject() : nullptr;
}

platform::engine::Transform* RaycastHit::transform() const {
  return collider ? &collider->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}

}  // namespace platform::physics
