// Base of the collider components. A collider is in the physics world while it is enabled on an active
// object; it follows its object's transform (position, rotation and scale are read before every step and
// every query), sits on its object's layer (0-31) and can be a trigger (overlaps are reported, nothing is
// pushed). With a Rigidbody on the same object it moves with the body. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ray.h"
#include "platform/physics/RaycastHit.h"

class btCollisionShape;

namespace platform::physics {

class Rigidbody;
class PhysicsWorld;
struct ColliderBody;

class Collider : public platform::engine::Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // The Rigidbody on this object, or nullptr.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider as the physics world has it (after the last sync); a zero box at
  // the object's position when it is not in the world.
  platform::engine::Bounds bounds() const;
  // Casts against this collider only (maxDistance in metres).
  bool Raycast(const platform::engine::Ray& ray, RaycastHit& hit, float maxDistance);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider();
  Collider(const Collider& other);

  // Builds the shape for the given (absolute) world scale; nullptr when there is nothing to collide with.
  virtual std::shared_ptr<btCollisionShape> BuildShape(const platform::engine::Vector3& scale) = 0;
  // A number that changes whenever the shape settings change (rebuild needed).
  virtual std::uint64_t shapeVersion() const { return settingsVersion_; }
  // True while BuildShape answers nullptr because the shape is being built off the main thread: the world
  // asks again once it is told the build ended.
  virtual bool ShapeBuilding() const { return false; }
  void MarkShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;

  bool isTrigger_ = false;
  std::uint64_t settingsVersion_ = 0;
  std::unique_ptr<ColliderBody> body_;
};

}  // namespace platform::physics
