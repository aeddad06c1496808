#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform::physics {
namespace {

bool HitTriggers(QueryTriggerInteraction q) {
  switch (q) {
    case QueryTriggerInteraction::Ignore:
      return false;
    case QueryTriggerInteraction::Collide:
      return true;
    case QueryTriggerInteraction::UseGlobal:
      break;
  }
  return PhysicsWorld::Instance().queriesHitTriggers();
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      std::int32_t layerMask, QueryTriggerInteraction triggers) {
  return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::int32_t layerMask,
                      QueryTriggerInteraction triggers) {
  return PhysicsWorld::Instance().Raycast(ray, maxDistance, layerMask, HitTriggers(triggers), &hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, std::int32_t layerMask,
                      QueryTriggerInteraction triggers) {
  return PhysicsWorld::Instance().Raycast(ray, maxDistance, layerMask, HitTriggers(triggers), nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, std::int32_t layerMask,
                                            QueryTriggerInteraction triggers) {
  return PhysicsWorld::Instance().RaycastAll(ray, maxDistance, layerMask, HitTriggers(triggers));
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
void Physics::SetQueriesHitTriggers(bool hit) {
  PhysicsWorld::Instance().SetQueriesHitTriggers(hit);
}
void Physics::SyncTransforms() {
  PhysicsWorld::Instance().Sync();
}
void Physics::Simulate(float seconds) {
  PhysicsWorld::Instance().Step(seconds);
}

}  // namespace platform::physics
