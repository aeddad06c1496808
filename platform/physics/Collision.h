// What a collision notification carries: the other collider and its rigid body, the contact points and
// the relative velocity (metres per second, world).
#pragma once

#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace platform::physics {

class Collider;
class Rigidbody;

struct ContactPoint {
  // World point and the normal pointing from the other collider towards this one.
  platform::engine::Vector3 point;
  platform::engine::Vector3 normal;
  // Penetration is negative.
  float separation = 0.0f;
};

struct Collision {
  platform::engine::Handle<Collider> collider;
  // The other collider's rigid body, or nullptr.
  Rigidbody* rigidbody = nullptr;
  std::vector<ContactPoint> contacts;
  platform::engine::Vector3 relativeVelocity;
};

}  // namespace platform::physics
