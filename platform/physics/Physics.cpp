/*
 * Static front door to the physics world: it holds no state, and each call fetches the one
 * PhysicsWorld instance and passes the work on. The ray queries first reduce their trigger option
 * to a plain bool, so the world never sees the three-way choice. Single-hit overloads meet in the
 * local Cast, the list overloads in the Ray form of RaycastAll.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform::physics {
namespace {

// An explicit Ignore or Collide wins over the world's setting: with the setting false, Collide
// still gives true and UseGlobal gives false.
bool HitTriggers(const PhysicsWorld& world, QueryTriggerInteraction q) {
  switch (q) {
    case QueryTriggerInteraction::Ignore:
      return false;
    case QueryTriggerInteraction::Collide:
      return true;
    case QueryTriggerInteraction::UseGlobal:
      // Leaves the switch for the world's setting, read afresh at each query.
      break;
  }
  return world.queriesHitTriggers();
}

// Every single-hit cast, in one place (a ray cast costs a few hundred nanoseconds: calls count).
inline bool Cast(const platform::engine::Ray& ray, RaycastHit* hit, float maxDistance, std::int32_t layerMask,
                 QueryTriggerInteraction triggers) {
  PhysicsWorld& world = PhysicsWorld::Instance();
  return world.Raycast(ray, maxDistance, layerMask, HitTriggers(world, triggers), hit);
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      std::int32_t layerMask, QueryTriggerInteraction triggers) {
  return Cast(Ray(origin, direction), &hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::int32_t layerMask,
                      QueryTriggerInteraction triggers) {
  return Cast(ray, &hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, std::int32_t layerMask,
                      QueryTriggerInteraction triggers) {
  // The null hit asks for the yes or no alone, so the world's Raycast has to accept a null
  // pointer.
  return Cast(ray, nullptr, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, std::int32_t layerMask,
                                            QueryTriggerInteraction triggers) {
  PhysicsWorld& world = PhysicsWorld::Instance();
  return world.RaycastAll(ray, maxDistance, layerMask, HitTriggers(world, triggers));
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, std::int32_t layerMask,
                                            QueryTriggerInteraction triggers) {
  return RaycastAll(Ray(origin, direction), maxDistance, layerMask, triggers);
}

Physics::Vector3 Physics::gravity() {
  return PhysicsWorld::Instance().gravity();
}
void Physics::SetGravity(const Vector3& g) {
  PhysicsWorld::Instance().SetGravity(g);
}
bool Physics::queriesHitTriggers() {
  return PhysicsWorld::Instance().queriesHitTriggers();
}
// Changes later UseGlobal queries only; the other two options return before this setting is read.
void Physics::SetQueriesHitTriggers(bool hit) {
  PhysicsWorld::Instance().SetQueriesHitTriggers(hit);
}
void Physics::SyncTransforms() {
  PhysicsWorld::Instance().Sync();
}
void Physics::WaitForShapeBuilds() {
  PhysicsWorld::Instance().FinishBuilds();
}
// The step length goes on as given, neither clamped nor split here.
void Physics::Simulate(float seconds) {
  PhysicsWorld::Instance().Step(seconds);
}

}  // namespace platform::physics
