/*
 * Ties a collider's lifetime to the PhysicsWorld singleton: enabling registers it, disabling or
 * destroying it unregisters it, and changed settings are only flagged there. Queries depend on
 * body_, which may be null or unregistered, so they check it first.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/Transform.h"
#include "platform/physics/BulletBodies.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics {

Collider::Collider() = default;

Collider::Collider(const Collider& other)
    : Component(other), isTrigger_(other.isTrigger_), settingsVersion_(other.settingsVersion_) {}

Collider::~Collider() {
  PhysicsWorld::Instance().Unregister(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  // Leaves settingsVersion_ alone, because the trigger flag is not part of the shape.
  PhysicsWorld::Instance().MarkChanged();
}

void Collider::MarkShapeChanged() {
  ++settingsVersion_;
  PhysicsWorld::Instance().MarkChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  return GetComponent<Rigidbody>();
}

void Collider::OnEnable() {
  PhysicsWorld::Instance().Register(*this);
}

void Collider::OnDisable() {
  PhysicsWorld::Instance().Unregister(*this);
}

platform::engine::Bounds Collider::bounds() const {
  if (body_ && body_->registered) PhysicsWorld::Instance().Sync();
  // Tested after the sync because the shape can still be null, for example while it is being built
  // off the main thread.
  if (!body_ || !body_->registered || !body_->shape)
    return platform::engine::Bounds(transform().position(), {});
  btVector3 mn, mx;
  const auto q = transform().rotation();
  const auto p = transform().position();
  // The shape was built with the scale in it, so only rotation and position are applied here.
  body_->shape->getAabb(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)), mn, mx);
  platform::engine::Bounds b;
  b.SetMinMax({mn.x(), mn.y(), mn.z()}, {mx.x(), mx.y(), mx.z()});
  return b;
}

bool Collider::Raycast(const platform::engine::Ray& ray, RaycastHit& hit, float maxDistance) {
  if (!body_ || !body_->registered) return false;
  return PhysicsWorld::Instance().Raycast(ray, maxDistance, -1, true, &hit, this);
}

}  // namespace platform::physics
