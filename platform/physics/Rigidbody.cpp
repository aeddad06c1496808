/*
 * Keeps a body's settings and motion on the component and passes them to the physics world.
 * Velocities live in the Bullet body while it is in the world and in the component's state
 * otherwise, so reads choose between the two. Forces are only queued here, for the world to apply
 * at its next step. Enabling and disabling register and unregister the body.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/Transform.h"
#include "platform/physics/BulletBodies.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform::physics {

namespace {
btVector3 ToBt(const platform::engine::Vector3& v) {
  return {v.x, v.y, v.z};
}
platform::engine::Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
}  // namespace

Rigidbody::Rigidbody() : state_(std::make_unique<RigidbodyState>()) {}

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      mass_(other.mass_),
      kinematic_(other.kinematic_),
      state_(std::make_unique<RigidbodyState>()) {
  // While the source is in the world its stored velocity can be out of date, so the live Bullet
  // value is taken. Forces pending on the source are not copied.
  state_->velocity = other.state_->inWorld ? other.state_->body->getLinearVelocity() : other.state_->velocity;
  state_->angularVelocity =
      other.state_->inWorld ? other.state_->body->getAngularVelocity() : other.state_->angularVelocity;
}

Rigidbody::~Rigidbody() {
  // Runs before state_ is destroyed, as members go after the destructor's body.
  PhysicsWorld::Instance().Unregister(*this);
}

void Rigidbody::SetMass(float mass) {
  // The negated test also refuses NaN; a refused mass leaves the old one in place.
  if (!(mass > 0.0f)) return;
  mass_ = mass;
  // A new mass needs new mass properties: rebuild at the next sync.
  state_->shapeInUse = nullptr;
  PhysicsWorld::Instance().MarkChanged();
}

void Rigidbody::SetKinematic(bool kinematic) {
  kinematic_ = kinematic;
  PhysicsWorld::Instance().MarkChanged();
}

platform::engine::Vector3 Rigidbody::velocity() const {
  return FromBt(state_->inWorld ? state_->body->getLinearVelocity() : state_->velocity);
}

void Rigidbody::SetVelocity(const Vector3& v) {
  state_->velocity = ToBt(v);
  if (state_->inWorld) {
    state_->body->setLinearVelocity(ToBt(v));
    // A sleeping Bullet body is not integrated, so it must be woken for the new velocity to move
    // it.
    state_->body->activate(true);
  }
}

platform::engine::Vector3 Rigidbody::angularVelocity() const {
  return FromBt(state_->inWorld ? state_->body->getAngularVelocity() : state_->angularVelocity);
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  state_->angularVelocity = ToBt(w);
  if (state_->inWorld) {
    state_->body->setAngularVelocity(ToBt(w));
    state_->body->activate(true);
  }
}

platform::engine::Vector3 Rigidbody::position() const {
  return transform().position();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      state_->pendingForce += f;
      break;
    case ForceMode::Acceleration:
      // Uses the mass at the time of the call: 2 m/s^2 on a 3 kg body queues 6 N, and a later
      // SetMass does not rescale it.
      state_->pendingForce += f * mass_;
      break;
    case ForceMode::Impulse:
      state_->pendingImpulse += f;
      break;
    case ForceMode::VelocityChange:
      state_->pendingVelocityChange += f;
      break;
  }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  AddForce(transform().TransformDirection(force), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
      state_->pendingTorque += t;
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
      state_->pendingAngularImpulse += t;
      break;
  }
}

void Rigidbody::MovePosition(const Vector3& position) {
  // Needs no MarkChanged, because moving the transform is itself a change the world looks for.
  transform().SetPosition(position);
}

bool Rigidbody::IsSleeping() const {
  // A body that Bullet has only marked as wanting deactivation still counts as awake.
  return state_->inWorld && state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (state_->inWorld) state_->body->activate(true);
}

void Rigidbody::OnEnable() {
  PhysicsWorld::Instance().Register(*this);
}

void Rigidbody::OnDisable() {
  PhysicsWorld::Instance().Unregister(*this);
}

}  // namespace platform::physics
