// Implemented by components that want trigger and collision notifications for the colliders of their
// object. Notifications are sent after each fixed physics step, to every component of the collider's object
// that implements this (enabled or not, so that a notification can enable a component), when:
//   - trigger: a trigger collider and another collider overlap, and at least one of the two objects has a
//     Rigidbody (kinematic or not). Enter once when the overlap starts, Stay every step while it lasts, Exit
//     once when it ends — also when the other collider is disabled, deactivated or destroyed.
//   - collision: two non-trigger colliders touch and at least one has a non-kinematic Rigidbody.
#pragma once

#include "platform/physics/Collision.h"

namespace platform::physics {

class Collider;

class PhysicsListener {
 public:
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerStay(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
  virtual void OnCollisionExit(const Collision& collision) { (void)collision; }

 protected:
  ~PhysicsListener() = default;
};

}  // namespace platform::physics
