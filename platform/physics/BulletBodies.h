// Internal to the physics layer: the Bullet objects behind colliders and rigid bodies. Not for users of the
// layer (it pulls in Bullet's headers).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

namespace platform::physics {

class Collider;
class Rigidbody;

// Set as the user pointer of every Bullet object, so hits and contacts find their components.
struct BodyOwner {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  // A static mesh collider's object: ray casts go to its Embree structure, not to Bullet.
  bool castByEmbree = false;
};

class EmbreeMesh;

struct ColliderBody {
  bool registered = false;  // enabled on an active object: part of the world
  std::shared_ptr<btCollisionShape> shape;
  bool built = false;
  btVector3 builtScale{0, 0, 0};
  std::uint64_t builtVersion = 0;
  std::uint64_t shapeGeneration = 0;  // grows on each rebuild
  bool awaitingShape = false;         // no shape yet: it is being built off the main thread
  // The collider's own static object, used while no rigid body carries the collider.
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  btCollisionShape* objectShape = nullptr;
  BodyOwner owner;
  // While the collider is a static mesh in the world: its ray-cast structure and the shape's scale.
  std::shared_ptr<const EmbreeMesh> rayMesh;
  btVector3 rayScale{1, 1, 1};
};

struct RigidbodyState {
  bool registered = false;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btEmptyShape> empty = std::make_unique<btEmptyShape>();
  Collider* collider = nullptr;
  btCollisionShape* shapeInUse = nullptr;
  std::uint64_t shapeGeneration = 0;
  bool inWorld = false;
  bool kinematicInWorld = false;
  btTransform lastWritten = btTransform::getIdentity();
  bool hasLastWritten = false;
  btVector3 pendingForce{0, 0, 0};
  btVector3 pendingTorque{0, 0, 0};
  btVector3 pendingImpulse{0, 0, 0};
  btVector3 pendingVelocityChange{0, 0, 0};
  btVector3 pendingAngularImpulse{0, 0, 0};
  btVector3 velocity{0, 0, 0};  // kept while not in the world
  btVector3 angularVelocity{0, 0, 0};
  BodyOwner owner;
};

}  // namespace platform::physics
