// One ray-cast hit: where (world point, metres), the surface normal there (unit, world), the distance from
// the ray's origin (metres), the collider hit and, for mesh colliders, the triangle index.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
class SceneObject;
class Transform;
}  // namespace platform::engine

namespace platform::physics {

class Collider;
class Rigidbody;

struct RaycastHit {
  platform::engine::Vector3 point;
  platform::engine::Vector3 normal;
  float distance = 0.0f;
  // Index of the triangle hit on a mesh collider; -1 for other shapes.
  int triangleIndex = -1;
  platform::engine::Handle<Collider> collider;

  // The collider's object / transform / rigid body (nullptr when the collider is gone).
  platform::engine::SceneObject* gameObject() const;
  platform::engine::Transform* transform() const;
  Rigidbody* rigidbody() const;
};

}  // namespace platform::physics
