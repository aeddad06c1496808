#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BulletBodies.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/EmbreeStaticScene.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsListener.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeBuilders.h"
#include "platform/render/Mesh.h"

namespace platform::physics {

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::Vector3;

namespace {

btVector3 ToBt(const Vector3& v) {
  return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

btTransform PoseOf(const platform::engine::Transform& t) {
  const auto q = t.rotation();
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(t.position()));
}

btVector3 AbsScale(const platform::engine::Transform& t) {
  const Vector3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

// A body already in the world put where its transform is: a kinematic body follows its transform; a dynamic
// one moved by code (not by the last step) goes where it was put.
void FollowTransform(btCollisionWorld& world, RigidbodyState& s, const btTransform& pose) {
  if (!s.kinematicInWorld && s.hasLastWritten && SamePose(pose, s.lastWritten)) return;
  if (!SamePose(pose, s.body->getWorldTransform())) {
    s.body->setWorldTransform(pose);
    s.body->setInterpolationWorldTransform(pose);
    world.updateSingleAabb(s.body.get());
    s.body->activate(true);
  }
  s.lastWritten = pose;
  s.hasLastWritten = true;
}

// The body's motion settings, which are plain fields: taken before every step. Bullet's own world gravity
// reaches every active body, also those that ignore gravity, and is set again here.
void ApplyMotionSettings(const Rigidbody& rb, RigidbodyState& s, const btVector3& gravity) {
  // Engine drag d slows as 1 / (1 + d dt); Bullet damping k as (1 - k)^dt: equal for dt = 1 s.
  s.body->setDamping(rb.drag / (1.0f + rb.drag), rb.angularDrag / (1.0f + rb.angularDrag));
  s.body->setGravity(rb.useGravity && !s.kinematicInWorld ? gravity : btVector3(0, 0, 0));
}

const BodyOwner* OwnerOf(const btCollisionObject* o) {
  return static_cast<const BodyOwner*>(o->getUserPointer());
}

// Ray callback: per-object nearest hits, filtered by layer mask, trigger flag and an optional single
// collider.
struct LayerRayCallback : btCollisionWorld::RayResultCallback {
  btVector3 from, to;
  std::int32_t layerMask;
  bool includeTriggers;
  const Collider* only;
  bool all;
  struct Found {
    const btCollisionObject* object;
    btScalar fraction;
    btVector3 normal;
    int triangle;
  };
  std::vector<Found> found;  // nearest first when !all; per object when all

  LayerRayCallback(const btVector3& f, const btVector3& t, std::int32_t mask, bool triggers,
                   const Collider* c, bool everyHit)
      : from(f), to(t), layerMask(mask), includeTriggers(triggers), only(c), all(everyHit) {
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const BodyOwner* owner = OwnerOf(object);
    if (!owner || !owner->collider) return false;
    if (owner->castByEmbree) return false;  // cast separately
    const Collider* c = owner->collider;
    if (only && c != only) return false;
    if (!includeTriggers && c->isTrigger()) return false;
    const int layer = c->gameObject().layer();
    return ((static_cast<std::uint32_t>(layerMask) >> layer) & 1u) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const int triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (!all) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      found.assign(1, {r.m_collisionObject, r.m_hitFraction, n, triangle});
      return r.m_hitFraction;
    }
    m_collisionObject = r.m_collisionObject;
    for (Found& f : found) {
      if (f.object == r.m_collisionObject) {
        if (r.m_hitFraction < f.fraction) f = {r.m_collisionObject, r.m_hitFraction, n, triangle};
        return m_closestHitFraction;
      }
    }
    found.push_back({r.m_collisionObject, r.m_hitFraction, n, triangle});
    return m_closestHitFraction;
  }
};

// The nearest hit of Bullet's ray test from..to (the colliders that are not static meshes); false when none.
// Its own function, so that a cast that needs no Bullet test does not build the callback.
bool CastBullet(btCollisionWorld& world, const btVector3& from, const btVector3& to, std::int32_t layerMask,
                bool includeTriggers, const Collider* only, LayerRayCallback::Found& nearest) {
  LayerRayCallback cb(from, to, layerMask, includeTriggers, only, false);
  world.rayTest(from, to, cb);
  if (cb.found.empty()) return false;
  nearest = cb.found.front();
  return true;
}

struct PairKey {
  const void* a;
  const void* b;
  bool operator<(const PairKey& o) const { return std::tie(a, b) < std::tie(o.a, o.b); }
};

struct PairState {
  Handle<Collider> a;
  Handle<Collider> b;
  bool trigger;
  std::vector<ContactPoint> contacts;  // from a's point of view (normal towards a)
};

enum class EventKind { Enter, Stay, Exit };

struct PendingEvent {
  EventKind kind;
  PairState pair;
};

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  // The colliders whose objects in the world are cast through Embree (after the last sync): when they are
  // all there is, Bullet's ray test is skipped.
  std::vector<Collider*> staticMeshes;
  // The same colliders in one Embree scene, entry i being staticMeshes[i].
  EmbreeStaticScene staticScene;
  // Each mesh collider with the shape version its shape was built from at the last sync: an edit of its
  // mesh changes that version without telling the world.
  std::vector<std::pair<const Collider*, std::uint64_t>> meshVersions;
  // Every collider's and body's world pose and scale as the last sync read them: transforms do not tell
  // when they move.
  struct Placement {
    const platform::engine::Component* component;
    Vector3 position;
    platform::engine::Quaternion rotation;
    Vector3 scale;
    // Exact: the engine's own == on vectors and rotations forgives small moves that the sync would take.
    bool Moved() const {
      const platform::engine::Transform& t = component->transform();
      const Vector3 p = t.position(), s = t.lossyScale();
      const platform::engine::Quaternion q = t.rotation();
      return !(p.x == position.x && p.y == position.y && p.z == position.z && q.x == rotation.x &&
               q.y == rotation.y && q.z == rotation.z && q.w == rotation.w && s.x == scale.x &&
               s.y == scale.y && s.z == scale.z);
    }
  };
  std::vector<Placement> placements;
  void Place(const platform::engine::Component& c) {
    const platform::engine::Transform& t = c.transform();
    placements.push_back({&c, t.position(), t.rotation(), t.lossyScale()});
  }
  std::map<PairKey, PairState> pairs;
  // Engines the FixedStep hook is attached to; the hook owns the token.
  std::vector<std::pair<Engine*, std::weak_ptr<int>>> attachments;

  Impl() { world.setGravity({0.0f, -9.81f, 0.0f}); }
};

PhysicsWorld& PhysicsWorld::Instance() {
  // Process-wide: the physics world, as the engine's; colliders add and take out their bodies, and each
  // engine attaches its own step.
  static PhysicsWorld world;
  return world;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Components outliving the world (no engine teardown) keep dangling Bullet objects: take them out first.
  auto& w = impl_->world;
  for (int i = w.getNumCollisionObjects() - 1; i >= 0; --i)
    w.removeCollisionObject(w.getCollisionObjectArray()[i]);
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
  return impl_->world;
}

void PhysicsWorld::EnsureAttached() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  auto& attachments = impl_->attachments;
  std::erase_if(attachments, [](const auto& a) { return a.second.expired(); });
  for (const auto& a : attachments) {
    if (a.first == engine) return;
  }
  auto alive = std::make_shared<int>(0);
  engine->AddFrameHook(platform::engine::FramePhase::BeforeInput,
                       [alive] { PhysicsWorld::Instance().TakeFinishedBuilds(); });
  engine->AddFrameHook(platform::engine::FramePhase::FixedStep,
                       [alive, engine] { PhysicsWorld::Instance().Step(engine->clock().fixedDeltaTime()); });
  attachments.emplace_back(engine, alive);
}

void PhysicsWorld::Register(Collider& collider) {
  if (!collider.body_) collider.body_ = std::make_unique<ColliderBody>();
  if (collider.body_->registered) return;
  collider.body_->registered = true;
  collider.body_->owner.collider = &collider;
  impl_->colliders.push_back(&collider);
  MarkChanged();
  EnsureAttached();
}

void PhysicsWorld::Unregister(Collider& collider) {
  ColliderBody* b = collider.body_.get();
  if (!b || !b->registered) return;
  b->registered = false;
  std::erase(impl_->colliders, &collider);
  MarkChanged();
  if (b->inWorld) {
    impl_->world.removeCollisionObject(b->object.get());
    b->inWorld = false;
  }
  // A rigid body using this collider's shape drops it at the next sync; drop it now so no Bullet object
  // points at a shape that may go away with the collider.
  for (Rigidbody* rb : impl_->bodies) {
    RigidbodyState& s = *rb->state_;
    if (s.collider != &collider) continue;
    s.collider = nullptr;
    s.owner.collider = nullptr;
    if (s.inWorld) {
      impl_->world.removeRigidBody(s.body.get());
      s.inWorld = false;
    }
    s.body->setCollisionShape(s.empty.get());
    s.shapeInUse = s.empty.get();
  }
}

void PhysicsWorld::Register(Rigidbody& body) {
  RigidbodyState& s = *body.state_;
  if (s.registered) return;
  s.registered = true;
  s.owner.rigidbody = &body;
  impl_->bodies.push_back(&body);
  MarkChanged();
  EnsureAttached();
}

void PhysicsWorld::Unregister(Rigidbody& body) {
  RigidbodyState& s = *body.state_;
  if (!s.registered) return;
  s.registered = false;
  std::erase(impl_->bodies, &body);
  MarkChanged();
  if (s.inWorld) {
    s.velocity = s.body->getLinearVelocity();
    s.angularVelocity = s.body->getAngularVelocity();
    impl_->world.removeRigidBody(s.body.get());
    s.inWorld = false;
  }
  s.collider = nullptr;
  s.owner.collider = nullptr;
  s.hasLastWritten = false;
}

void PhysicsWorld::SyncForQueryAfterChange() {
  // SyncForQuery found that something moved, was edited or changed somewhere since the last look (when
  // nothing did, the usual case between two rays of a frame, it reads nothing whatever the number of
  // colliders): whether it is one of ours.
  const std::uint64_t poses = platform::engine::Transform::poseChanges();
  const std::uint64_t meshEdits = platform::render::Mesh::edits();
  // The components listed are all still registered while the change count stands (leaving counts).
  const auto& meshes = impl_->meshVersions;
  const bool settled = changes_ == syncedChanges_ &&
                       std::all_of(meshes.begin(), meshes.end(),
                                   [](const auto& m) { return m.first->shapeVersion() == m.second; });
  if (!settled) {
    Sync();
    return;
  }
  // At most moves (an object carrying the phone's camera moves every frame): each moved component's pose
  // alone, so that the cost is per move, not per collider in the world.
  for (std::size_t i = 0; i < impl_->placements.size(); ++i) {
    if (impl_->placements[i].Moved() && !TakeMove(i)) {
      Sync();
      return;
    }
  }
  syncedPoses_ = poses;
  syncedMeshEdits_ = meshEdits;
}

bool PhysicsWorld::TakeMove(std::size_t index) {
  Impl::Placement& placement = impl_->placements[index];
  const platform::engine::Transform& t = placement.component->transform();
  const Vector3 scale = t.lossyScale();
  // A new scale is a new shape.
  if (!(scale.x == placement.scale.x && scale.y == placement.scale.y && scale.z == placement.scale.z))
    return false;
  const btTransform pose = PoseOf(t);
  auto& world = impl_->world;
  // Placements list the colliders, then the bodies, as the last sync found them.
  const std::size_t colliders = impl_->colliders.size();
  if (index < colliders) {
    ColliderBody& b = *impl_->colliders[index]->body_;
    // Out of the world: carried by a body (which is placed itself) or without a shape.
    if (b.inWorld) {
      // A static mesh is also placed in the scene of all static meshes, which the whole sync rebuilds.
      if (b.rayMesh) return false;
      if (!SamePose(b.object->getWorldTransform(), pose)) {
        b.object->setWorldTransform(pose);
        world.updateSingleAabb(b.object.get());
      }
    }
  } else {
    RigidbodyState& s = *impl_->bodies[index - colliders]->state_;
    if (!s.inWorld) return false;
    FollowTransform(world, s, pose);
  }
  placement.position = t.position();
  placement.rotation = t.rotation();
  return true;
}

void PhysicsWorld::TakeFinishedBuilds() {
  TakeFinishedMeshShapeBuilds();
  impl_->staticScene.TakeFinishedFlat();
}

void PhysicsWorld::FinishBuilds() {
  Sync();  // starts the builds of what changed
  FinishMeshShapeBuilds();
  Sync();  // takes them
  impl_->staticScene.FinishFlat();
}

void PhysicsWorld::Sync() {
  auto& world = impl_->world;
  // Read first: nothing below moves a transform or changes a setting.
  syncedChanges_ = changes_;
  syncedPoses_ = platform::engine::Transform::poseChanges();
  syncedMeshEdits_ = platform::render::Mesh::edits();
  impl_->meshVersions.clear();
  impl_->placements.clear();
  for (const Collider* c : impl_->colliders)
    impl_->Place(*c);
  for (const Rigidbody* rb : impl_->bodies)
    impl_->Place(*rb);

  // Shapes. Replaced shapes stay alive until every Bullet object has let go of them (end of this call).
  std::vector<std::shared_ptr<btCollisionShape>> retired;
  for (Collider* c : impl_->colliders) {
    ColliderBody& b = *c->body_;
    const btVector3 scale = AbsScale(c->transform());
    const std::uint64_t version = c->shapeVersion();
    if (!b.built || b.awaitingShape || b.builtVersion != version || !(b.builtScale - scale).fuzzyZero()) {
      const bool hadShape = b.shape != nullptr;
      retired.push_back(std::move(b.shape));
      b.shape = c->BuildShape(FromBt(scale));
      b.awaitingShape = !b.shape && c->ShapeBuilding();
      b.built = true;
      b.builtVersion = version;
      b.builtScale = scale;
      // Still waiting for a shape built elsewhere is no new shape (a body carrying it is not rebuilt).
      if (hadShape || b.shape) ++b.shapeGeneration;
    }
    if (dynamic_cast<const MeshCollider*>(c)) impl_->meshVersions.emplace_back(c, version);
  }

  // Which collider each rigid body carries: the first registered collider of its object.
  for (Rigidbody* rb : impl_->bodies) {
    Collider* chosen = nullptr;
    for (Collider* c : rb->gameObject().GetComponents<Collider>()) {
      if (c->body_ && c->body_->registered && c->body_->shape) {
        chosen = c;
        break;
      }
    }
    rb->state_->collider = chosen;
    rb->state_->owner.collider = chosen;
  }

  // Static colliders: their own object, placed at the transform.
  for (Collider* c : impl_->colliders) {
    ColliderBody& b = *c->body_;
    const Rigidbody* rb = c->attachedRigidbody();
    const bool carried = rb && rb->state_->registered && rb->state_->collider == c;
    if (carried || !b.shape) {
      if (b.inWorld) {
        world.removeCollisionObject(b.object.get());
        b.inWorld = false;
      }
      b.rayMesh = nullptr;
      b.owner.castByEmbree = false;
      continue;
    }
    if (!b.object) {
      b.object = std::make_unique<btCollisionObject>();
      b.object->setUserPointer(&b.owner);
    }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    const btTransform pose = PoseOf(c->transform());
    const bool shapeChanged = b.objectShape != b.shape.get();
    if (shapeChanged && b.inWorld) {
      world.removeCollisionObject(b.object.get());
      b.inWorld = false;
    }
    b.object->setCollisionFlags(flags);
    if (shapeChanged) {
      b.object->setCollisionShape(b.shape.get());
      b.objectShape = b.shape.get();
      b.rayMesh = RayMeshOf(b.shape.get(), b.rayScale);
      b.owner.castByEmbree = b.rayMesh != nullptr;
    }
    if (!b.inWorld) {
      b.object->setWorldTransform(pose);
      // Static colliders only meet rigid bodies (static pairs never report anything).
      world.addCollisionObject(b.object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      b.inWorld = true;
    } else if (!SamePose(b.object->getWorldTransform(), pose)) {
      b.object->setWorldTransform(pose);
      world.updateSingleAabb(b.object.get());
    }
  }

  impl_->staticMeshes.clear();
  std::vector<EmbreeStaticScene::Entry> entries;
  for (Collider* c : impl_->colliders) {
    ColliderBody& b = *c->body_;
    if (!b.inWorld || !b.rayMesh) continue;
    impl_->staticMeshes.push_back(c);
    entries.push_back({b.rayMesh, b.object->getWorldTransform(), b.rayScale});
  }
  if (entries != impl_->staticScene.entries()) impl_->staticScene.Rebuild(std::move(entries));

  // Rigid bodies.
  for (Rigidbody* rb : impl_->bodies) {
    RigidbodyState& s = *rb->state_;
    Collider* c = s.collider;
    btCollisionShape* shape = c ? c->body_->shape.get() : s.empty.get();
    const std::uint64_t generation = c ? c->body_->shapeGeneration : 0;
    // Triangle meshes cannot be simulated as dynamic bodies in Bullet: they move as kinematic ones.
    const bool kinematic = rb->isKinematic() || shape->isConcave();
    const bool trigger = c && c->isTrigger();
    const bool rebuild = !s.body || s.shapeInUse != shape || s.shapeGeneration != generation ||
                         s.kinematicInWorld != kinematic;
    if (rebuild) {
      if (s.inWorld) {
        s.velocity = s.body->getLinearVelocity();
        s.angularVelocity = s.body->getAngularVelocity();
        world.removeRigidBody(s.body.get());
        s.inWorld = false;
      }
      btVector3 inertia(0, 0, 0);
      const btScalar mass = kinematic ? 0.0f : rb->mass();
      if (!kinematic && shape != s.empty.get()) shape->calculateLocalInertia(mass, inertia);
      if (!s.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        s.body = std::make_unique<btRigidBody>(info);
        s.body->setUserPointer(&s.owner);
      } else {
        s.body->setCollisionShape(shape);
        s.body->setMassProps(mass, inertia);
      }
      s.shapeInUse = shape;
      s.shapeGeneration = generation;
      s.kinematicInWorld = kinematic;
    }
    int flags = s.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                  btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.body->setCollisionFlags(flags);
    if (kinematic) s.body->setActivationState(DISABLE_DEACTIVATION);

    const btTransform pose = PoseOf(rb->transform());
    if (!s.inWorld) {
      s.body->setWorldTransform(pose);
      s.body->setInterpolationWorldTransform(pose);
      world.addRigidBody(s.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      s.inWorld = true;
      if (!kinematic) {
        s.body->setLinearVelocity(s.velocity);
        s.body->setAngularVelocity(s.angularVelocity);
      }
      s.lastWritten = pose;
      s.hasLastWritten = true;
    } else {
      FollowTransform(world, s, pose);
    }
    // After adding: Bullet gives a body it adds the world's gravity.
    ApplyMotionSettings(*rb, s, world.getGravity());
  }
}

void PhysicsWorld::Step(float seconds) {
  // A world where nothing came, went, moved or changed since the last sync is in step with Bullet already:
  // the sync's cost is per change, not per fixed step.
  SyncForQuery();
  auto& world = impl_->world;
  for (Rigidbody* rb : impl_->bodies) {
    RigidbodyState& s = *rb->state_;
    if (!s.inWorld || s.kinematicInWorld) {
      s.pendingForce = s.pendingTorque = s.pendingImpulse = s.pendingVelocityChange =
          s.pendingAngularImpulse = btVector3(0, 0, 0);
      continue;
    }
    ApplyMotionSettings(*rb, s, world.getGravity());
    btRigidBody& body = *s.body;
    const bool pushed = !s.pendingForce.fuzzyZero() || !s.pendingTorque.fuzzyZero() ||
                        !s.pendingImpulse.fuzzyZero() || !s.pendingVelocityChange.fuzzyZero() ||
                        !s.pendingAngularImpulse.fuzzyZero();
    body.applyCentralForce(s.pendingForce);
    body.applyTorque(s.pendingTorque);
    body.applyCentralImpulse(s.pendingImpulse);
    body.applyTorqueImpulse(s.pendingAngularImpulse);
    body.setLinearVelocity(body.getLinearVelocity() + s.pendingVelocityChange);
    if (pushed) body.activate(true);
    s.pendingForce = s.pendingTorque = s.pendingImpulse = s.pendingVelocityChange = s.pendingAngularImpulse =
        btVector3(0, 0, 0);
  }
  if (seconds > 0.0f) world.stepSimulation(seconds, 0, seconds);
  ++stepCount_;

  // Dynamic poses back to the transforms.
  for (Rigidbody* rb : impl_->bodies) {
    RigidbodyState& s = *rb->state_;
    if (!s.inWorld || s.kinematicInWorld) continue;
    const btTransform& t = s.body->getWorldTransform();
    const btQuaternion q = t.getRotation();
    rb->transform().SetPositionAndRotation(FromBt(t.getOrigin()),
                                           platform::engine::Quaternion(q.x(), q.y(), q.z(), q.w()));
    // Read back what the transform holds (float round trip), so the next sync does not see a move by code.
    s.lastWritten = PoseOf(rb->transform());
  }

  // Pairs touching now.
  std::map<PairKey, PairState> now;
  btDispatcher& dispatcher = *world.getDispatcher();
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const BodyOwner* oa = OwnerOf(m->getBody0());
    const BodyOwner* ob = OwnerOf(m->getBody1());
    if (!oa || !ob || !oa->collider || !ob->collider) continue;
    const bool trigger = oa->collider->isTrigger() || ob->collider->isTrigger();
    std::vector<ContactPoint> contacts;
    bool touching = false;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (trigger && p.getDistance() > 0.0f) continue;
      touching = true;
      contacts.push_back({FromBt(p.getPositionWorldOnB()), FromBt(p.m_normalWorldOnB), p.getDistance()});
    }
    if (!touching) continue;
    const Rigidbody* ra = oa->rigidbody;
    const Rigidbody* rbb = ob->rigidbody;
    if (trigger) {
      if (!ra && !rbb) continue;
    } else {
      const bool dynamicA = ra && !ra->state_->kinematicInWorld;
      const bool dynamicB = rbb && !rbb->state_->kinematicInWorld;
      if (!dynamicA && !dynamicB) continue;
    }
    Collider* a = oa->collider;
    Collider* b = ob->collider;
    if (std::less<const void*>()(b, a)) {
      std::swap(a, b);
      for (ContactPoint& c : contacts)
        c.normal = -c.normal;
    }
    // m_normalWorldOnB points from B to A for (body0, body1) = (A, B): kept as "towards a".
    PairState state{Handle<Collider>(a), Handle<Collider>(b), trigger, std::move(contacts)};
    const PairKey key{state.a.identity(), state.b.identity()};
    now.emplace(key, std::move(state));
  }

  std::vector<PendingEvent> events;
  for (auto& [key, state] : now) {
    const bool known = impl_->pairs.count(key) != 0;
    events.push_back({known ? EventKind::Stay : EventKind::Enter, state});
  }
  for (auto& [key, state] : impl_->pairs) {
    if (!now.count(key)) events.push_back({EventKind::Exit, state});
  }
  impl_->pairs = std::move(now);

  Engine* engine = Engine::CurrentOrNull();
  auto deliver = [&](Collider* self, Collider* other, const PendingEvent& e, bool selfIsA) {
    if (!self || !other) return;
    Collision collision;
    if (!e.pair.trigger) {
      collision.collider = Handle<Collider>(other);
      collision.rigidbody = other->attachedRigidbody();
      collision.contacts = e.pair.contacts;
      if (!selfIsA) {
        for (ContactPoint& c : collision.contacts)
          c.normal = -c.normal;
      }
      const Rigidbody* mine = self->attachedRigidbody();
      const Vector3 va = mine ? mine->velocity() : Vector3();
      const Vector3 vb = collision.rigidbody ? collision.rigidbody->velocity() : Vector3();
      collision.relativeVelocity = vb - va;
    }
    for (platform::engine::Component* comp : self->gameObject().components()) {
      auto* listener = dynamic_cast<PhysicsListener*>(comp);
      if (!listener) continue;
      auto call = [&] {
        if (e.pair.trigger) {
          if (e.kind == EventKind::Enter) listener->OnTriggerEnter(*other);
          if (e.kind == EventKind::Stay) listener->OnTriggerStay(*other);
          if (e.kind == EventKind::Exit) listener->OnTriggerExit(*other);
        } else {
          if (e.kind == EventKind::Enter) listener->OnCollisionEnter(collision);
          if (e.kind == EventKind::Stay) listener->OnCollisionStay(collision);
          if (e.kind == EventKind::Exit) listener->OnCollisionExit(collision);
        }
      };
      if (engine) {
        engine->SafeCall("physics notification", call);
      } else {
        call();
      }
    }
  };
  for (const PendingEvent& e : events) {
    // Either side may have been destroyed by an earlier notification: handles tell.
    deliver(e.pair.a.get(), e.pair.b.get(), e, true);
    deliver(e.pair.b.get(), e.pair.a.get(), e, false);
  }
}

// A ray as both casts take it: the segment from..to of `length` metres and its filter.
struct PhysicsWorld::RayQuery {
  btVector3 from, to;
  float length;
  std::int32_t layerMask;
  bool includeTriggers;
  const Collider* only;
};

struct PhysicsWorld::StaticMeshHit {
  const btCollisionObject* object;
  btScalar fraction;
  btVector3 normal;
  int triangle;
};

namespace {

bool LayerPasses(const Collider& c, std::int32_t layerMask) {
  return ((static_cast<std::uint32_t>(layerMask) >> c.gameObject().layer()) & 1u) != 0;
}

// Whether the segment from + t * (to - from), 0 <= t <= 1, meets the box.
bool SegmentMeetsBox(const btVector3& from, const btVector3& to, const btVector3& mn, const btVector3& mx) {
  float t0 = 0.0f, t1 = 1.0f;
  const btVector3 d = to - from;
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0.0f) {
      if (from[axis] < mn[axis] || from[axis] > mx[axis]) return false;
      continue;
    }
    const float inverse = 1.0f / d[axis];
    float near = (mn[axis] - from[axis]) * inverse, far = (mx[axis] - from[axis]) * inverse;
    if (near > far) std::swap(near, far);
    t0 = std::max(t0, near);
    t1 = std::min(t1, far);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

bool PhysicsWorld::CastStaticMeshes(const RayQuery& q, StaticMeshHit& nearest,
                                    std::vector<StaticMeshHit>* all) {
  bool any = false;
  if (!(q.length > 0.0f)) return false;
  const btVector3 &from = q.from, &to = q.to;
  const float length = q.length;
  const btVector3 direction = (to - from) / length;
  for (Collider* c : impl_->staticMeshes) {
    const ColliderBody& b = *c->body_;
    if ((q.only && c != q.only) || (!q.includeTriggers && c->isTrigger()) || !LayerPasses(*c, q.layerMask))
      continue;
    const btBroadphaseProxy* proxy = b.object->getBroadphaseHandle();
    if (proxy && !SegmentMeetsBox(from, to, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
    // Into the mesh's own coordinates: undo the pose, then the scale. The ray parameter stays the world
    // distance, since both maps are linear.
    const btTransform& pose = b.object->getWorldTransform();
    const btMatrix3x3 toLocal = pose.getBasis().transpose();
    const btVector3 origin = (toLocal * (from - pose.getOrigin())) / b.rayScale;
    const btVector3 localDirection = (toLocal * direction) / b.rayScale;
    EmbreeMesh::Hit hit;
    if (!b.rayMesh->Cast(origin, localDirection, length, hit)) continue;
    // The normal is the unscaled triangle's, turned with the pose: what the physics engine reports for a
    // scaled mesh, so that static and carried meshes answer alike.
    const btVector3 normal = pose.getBasis() * hit.normal;
    const StaticMeshHit found{b.object.get(), hit.distance / length, normal, hit.triangle};
    if (all) {
      all->push_back(found);
    } else if (!any || found.fraction < nearest.fraction) {
      nearest = found;
    }
    any = true;
  }
  return any;
}

namespace {

// The filter of a cast through the static meshes' scene: the query's layer mask and trigger choice.
struct StaticMeshFilter {
  const std::vector<Collider*>* meshes;
  std::int32_t layerMask;
  bool includeTriggers;

  bool Accepts(std::size_t entry) const {
    if (entry >= meshes->size()) return false;
    const Collider& c = *(*meshes)[entry];
    return (includeTriggers || !c.isTrigger()) && LayerPasses(c, layerMask);
  }
  static bool Accept(const void* data, std::size_t entry) {
    return static_cast<const StaticMeshFilter*>(data)->Accepts(entry);
  }
};

}  // namespace

bool PhysicsWorld::CastStaticMeshInstances(const RayQuery& q, StaticMeshHit& nearest) {
  if (!(q.length > 0.0f)) return false;
  const StaticMeshFilter filter{&impl_->staticMeshes, q.layerMask, q.includeTriggers};
  EmbreeStaticScene::Hit hit;
  if (!impl_->staticScene.Cast(q.from, (q.to - q.from) / q.length, q.length, &StaticMeshFilter::Accept,
                               &filter, hit))
    return false;
  const ColliderBody& b = *impl_->staticMeshes[hit.entry]->body_;
  nearest = {b.object.get(), hit.distance / q.length, hit.normal, hit.triangle};
  return true;
}

bool PhysicsWorld::Raycast(const platform::engine::Ray& ray, float maxDistance, std::int32_t layerMask,
                           bool includeTriggers, RaycastHit* hit, const Collider* only) {
  if (ray.direction().sqrMagnitude() == 0.0f || !(maxDistance >= 0.0f)) return false;
  SyncForQuery();
  auto& world = impl_->world;
  if (world.getNumCollisionObjects() == 0) return false;
  float length = maxDistance;
  if (!std::isfinite(length)) {
    // An unbounded ray ends just past the farthest corner of everything in the world.
    btVector3 mn, mx;
    world.getBroadphase()->getBroadphaseAabb(mn, mx);
    const btVector3 o = ToBt(ray.origin());
    const btVector3 centre = (mn + mx) * 0.5f;
    length = (centre - o).length() + ((mx - mn) * 0.5f).length() + 1.0f;
  }
  if (!only && world.getNumCollisionObjects() == static_cast<int>(impl_->staticMeshes.size())) {
    // Static meshes only (the usual scene: the real-world model and the ground): one cast of their scene,
    // written out here so that the usual cast runs without a call but Embree's.
    if (!(length > 0.0f)) return false;
    const StaticMeshFilter filter{&impl_->staticMeshes, layerMask, includeTriggers};
    EmbreeStaticScene::Hit found;
    if (!impl_->staticScene.Cast(
            ToBt(ray.origin()), ToBt(ray.direction()), length,
            [&filter](std::size_t entry) { return filter.Accepts(entry); }, &StaticMeshFilter::Accept,
            &filter, found))
      return false;
    if (hit) {
      Collider* c = impl_->staticMeshes[found.entry];
      const btVector3& normal = found.normal;
      hit->distance = found.distance;
      hit->point = ray.GetPoint(found.distance);
      hit->normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
      hit->triangleIndex = found.triangle;
      // A hit reused for ray after ray on the same mesh keeps its handle (no reference count traffic).
      if (hit->collider.get() != c) hit->collider = Handle<Collider>(c);
    }
    return true;
  }
  const btVector3 from = ToBt(ray.origin());
  const btVector3 to = from + ToBt(ray.direction()) * length;
  const RayQuery query{from, to, length, layerMask, includeTriggers, only};
  // Bullet's ray test only when the world holds more than the static meshes (whose casts are Embree's).
  LayerRayCallback::Found nearest{};
  const bool bulletHit = world.getNumCollisionObjects() > static_cast<int>(impl_->staticMeshes.size()) &&
                         CastBullet(world, from, to, layerMask, includeTriggers, only, nearest);
  StaticMeshHit m{};
  // A cast at one collider tests that one; any other walks the scene of every static mesh at once.
  const bool meshHit = only ? CastStaticMeshes(query, m, nullptr) : CastStaticMeshInstances(query, m);
  if (!meshHit && !bulletHit) return false;
  if (hit) {
    const bool fromMesh = meshHit && (!bulletHit || m.fraction < nearest.fraction);
    const LayerRayCallback::Found f =
        fromMesh ? LayerRayCallback::Found{m.object, m.fraction, m.normal, m.triangle} : nearest;
    hit->distance = f.fraction * length;
    hit->point = ray.GetPoint(hit->distance);
    hit->normal = FromBt(f.normal.fuzzyZero() ? f.normal : f.normal.normalized());
    hit->triangleIndex = f.triangle;
    hit->collider = Handle<Collider>(OwnerOf(f.object)->collider);
  }
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const platform::engine::Ray& ray, float maxDistance,
                                                 std::int32_t layerMask, bool includeTriggers) {
  std::vector<RaycastHit> hits;
  if (ray.direction().sqrMagnitude() == 0.0f || !(maxDistance >= 0.0f)) return hits;
  SyncForQuery();
  auto& world = impl_->world;
  if (world.getNumCollisionObjects() == 0) return hits;
  float length = maxDistance;
  if (!std::isfinite(length)) {
    btVector3 mn, mx;
    world.getBroadphase()->getBroadphaseAabb(mn, mx);
    const btVector3 o = ToBt(ray.origin());
    length = (((mn + mx) * 0.5f) - o).length() + ((mx - mn) * 0.5f).length() + 1.0f;
  }
  const btVector3 from = ToBt(ray.origin());
  const btVector3 to = from + ToBt(ray.direction()) * length;
  LayerRayCallback cb(from, to, layerMask, includeTriggers, nullptr, true);
  if (world.getNumCollisionObjects() > static_cast<int>(impl_->staticMeshes.size()))
    world.rayTest(from, to, cb);
  std::vector<StaticMeshHit> meshHits;
  StaticMeshHit nearest{};
  CastStaticMeshes({from, to, length, layerMask, includeTriggers, nullptr}, nearest, &meshHits);
  for (const StaticMeshHit& m : meshHits)
    cb.found.push_back({m.object, m.fraction, m.normal, m.triangle});
  std::sort(cb.found.begin(), cb.found.end(),
            [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  for (const auto& f : cb.found) {
    RaycastHit h;
    h.distance = f.fraction * length;
    h.point = ray.GetPoint(h.distance);
    h.normal = FromBt(f.normal.fuzzyZero() ? f.normal : f.normal.normalized());
    h.triangleIndex = f.triangle;
    h.collider = Handle<Collider>(OwnerOf(f.object)->collider);
    hits.push_back(std::move(h));
  }
  return hits;
}

Vector3 PhysicsWorld::gravity() const {
  return FromBt(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  impl_->world.setGravity(ToBt(g));
}

}  // namespace platform::physics
