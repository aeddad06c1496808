// A rigid body moved by the physics world on the fixed step: gravity, forces, velocities. Uses the first
// enabled collider of its object as its shape (none: it moves but touches nothing). A kinematic body follows
// its transform (read before each step) and pushes dynamic ones. A dynamic body whose transform is moved by
// code is moved there (velocity kept). Forces added between steps apply on the next step. Main thread.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace platform::physics {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class PhysicsWorld;
struct RigidbodyState;

class Rigidbody : public platform::engine::Component {
 public:
  using Vector3 = platform::engine::Vector3;

  Rigidbody();
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  // Kilograms (> 0).
  float mass() const { return mass_; }
  void SetMass(float mass);
  // Linear and angular damping per second.
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);

  // Metres per second / radians per second, world.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  // World position of the body (its object's).
  Vector3 position() const;

  // Newtons for Force, m/s^2 for Acceleration, N*s for Impulse, m/s for VelocityChange; world axes.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  // Moves a kinematic body to the position at the next step (others: placed there).
  void MovePosition(const Vector3& position);
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  bool kinematic_ = false;
  std::unique_ptr<RigidbodyState> state_;
};

}  // namespace platform::physics
