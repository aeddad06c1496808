// The Bullet world behind the physics layer (one per process): the colliders and rigid bodies that are
// enabled on active objects, synchronised with their transforms before every step and query, stepped on the
// engine's FixedStep phase, and the source of trigger/collision notifications. Users go through Physics,
// the collider components and Rigidbody. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Ray.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Mesh.h"

class btDiscreteDynamicsWorld;

namespace platform::physics {

class Collider;
class Rigidbody;

class PhysicsWorld {
 public:
  static PhysicsWorld& Instance();
  ~PhysicsWorld();

  // Attaches the FixedStep hook to the current engine unless done already.
  void EnsureAttached();

  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);

  // Brings Bullet in line with the components: shapes, bodies, poses.
  void Sync();
  // Sync, unless nothing a ray cast sees can have changed since the last one: no collider or body came or
  // went or changed its settings, none of their objects moved and no collider's mesh was edited. Queries
  // call this; it reads the colliders' poses only when some transform or mesh changed since the last call,
  // so its cost is per change, not per ray.
  void SyncForQuery() {
    if (changes_ != syncedChanges_ || platform::engine::Transform::poseChanges() != syncedPoses_ ||
        platform::render::Mesh::edits() != syncedMeshEdits_)
      SyncForQueryAfterChange();
  }
  // Something a query sees changed outside the transforms (settings of colliders and bodies).
  void MarkChanged() { ++changes_; }
  // Waits for what is built off the main thread (large meshes' structures, the one scene of the static
  // meshes) and syncs with it.
  void FinishBuilds();
  // At the start of each frame of an engine the world is attached to: what was built off the main thread
  // and has ended since is handed over (never within a frame).
  void TakeFinishedBuilds();
  // Sync (as a query does: only after a change), apply pending forces, one Bullet step of `seconds`, write
  // dynamic poses back, send notifications.
  void Step(float seconds);

  // includeTriggers already resolved from QueryTriggerInteraction. `only` restricts to one collider.
  bool Raycast(const platform::engine::Ray& ray, float maxDistance, std::int32_t layerMask,
               bool includeTriggers, RaycastHit* hit, const Collider* only = nullptr);
  std::vector<RaycastHit> RaycastAll(const platform::engine::Ray& ray, float maxDistance,
                                     std::int32_t layerMask, bool includeTriggers);

  platform::engine::Vector3 gravity() const;
  void SetGravity(const platform::engine::Vector3& g);
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

  // Fixed steps run so far (tests).
  std::uint64_t stepCount() const { return stepCount_; }
  btDiscreteDynamicsWorld& bullet();

 private:
  PhysicsWorld();
  // The part of SyncForQuery after some change anywhere: whether it is one of ours.
  void SyncForQueryAfterChange();
  // Takes the move of the component at `index` of the last sync's placements when only its pose changed.
  // False when the move needs the whole sync (a new scale, a static mesh moved).
  bool TakeMove(std::size_t index);
  struct RayQuery;
  struct StaticMeshHit;
  // The static mesh colliders' hits of a query, filtered like Bullet's: the nearest one into `nearest`, or,
  // given `all`, one per collider into it. False when none is hit.
  bool CastStaticMeshes(const RayQuery& query, StaticMeshHit& nearest, std::vector<StaticMeshHit>* all);
  // The nearest of those hits through the scene of every static mesh (no single collider asked).
  bool CastStaticMeshInstances(const RayQuery& query, StaticMeshHit& nearest);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool queriesHitTriggers_ = true;
  std::uint64_t stepCount_ = 0;
  // MarkChanged count, and what it was at the last sync.
  std::uint64_t changes_ = 1;
  std::uint64_t syncedChanges_ = 0;
  // The transforms' and meshes' change stamps when the last query found nothing of ours changed.
  std::uint64_t syncedPoses_ = 0;
  std::uint64_t syncedMeshEdits_ = 0;
};

}  // namespace platform::physics
