// Scene queries and settings of the physics world: ray casts against the enabled colliders (they follow
// their transforms: positions are read at the call), gravity, and stepping. The world steps in the engine's
// FixedStep frame phase once colliders or rigid bodies exist. Main thread.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/RaycastHit.h"

namespace platform::physics {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

class Physics {
 public:
  using Vector3 = platform::engine::Vector3;
  using Ray = platform::engine::Ray;

  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Every layer except 2 ("Ignore Raycast").
  static constexpr std::int32_t DefaultRaycastLayers = ~(1 << 2);
  static constexpr std::int32_t AllLayers = -1;
  static constexpr int IgnoreRaycastLayer = 2;

  // The nearest hit along the ray within maxDistance (metres) on a collider whose layer is in layerMask.
  // A zero direction or a negative distance hits nothing.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, std::int32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      std::int32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity,
                      std::int32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit (one per collider: its nearest), nearest first.
  static std::vector<RaycastHit> RaycastAll(
      const Ray& ray, float maxDistance = kInfinity, std::int32_t layerMask = DefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(
      const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
      std::int32_t layerMask = DefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // m/s^2, world; (0, -9.81, 0) at start.
  static Vector3 gravity();
  static void SetGravity(const Vector3& g);
  // Whether ray casts hit triggers when asked with UseGlobal (true at start).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  // Reads every collider's and kinematic body's transform now (queries and steps do this themselves).
  static void SyncTransforms();
  // Waits until the collision structures being built off the main thread (large meshes) are there, and
  // syncs the world with them: for a caller that must not go on without them (a loading step, a test).
  static void WaitForShapeBuilds();
  // Steps the world by `seconds` (the FixedStep hook does this with the fixed delta time).
  static void Simulate(float seconds);
};

}  // namespace platform::physics
