// Internal to the physics layer: Bullet shapes for the collider components.
#pragma once

#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <memory>

#include "platform/engine/Vector3.h"
#include "platform/physics/EmbreeMesh.h"
#include "platform/render/Mesh.h"

namespace platform::physics {

// A convex shape placed at `offset` inside the collider (a compound only when the offset is not zero).
std::shared_ptr<btCollisionShape> OffsetShape(std::unique_ptr<btConvexInternalShape> shape,
                                              const btVector3& offset);

// Meshes of at least this many triangles have their collision structures built on a worker of the current
// engine (when there is one): a building of 6,800 triangles costs 15-20 ms of a frame to build (Bullet's
// tree and Embree's about equally), half a phone's frame; a few hundred triangles cost under a millisecond.
constexpr std::size_t kMeshBuildOffMainThreadTriangles = 1000;

// The triangles of `mesh` scaled by `scale`; nullptr for a mesh without triangles. The triangle structure
// and its ray-cast structure are built once per mesh version and shared. A large mesh's first call starts
// their build on a worker and answers nullptr (the collider has no shape meanwhile, as if it had no mesh);
// the build is handed over at the start of the first frame after it ended (TakeFinishedMeshShapeBuilds),
// never within a frame, so when a collider appears does not depend on how fast the worker was; the world
// is then told (PhysicsWorld::MarkChanged) and the next call answers the shape. Main thread.
std::shared_ptr<btCollisionShape> MeshShape(const std::shared_ptr<platform::render::Mesh>& mesh,
                                            const btVector3& scale);
// Whether the structures of `mesh`'s current version are being built on a worker.
bool MeshShapeBuilding(const platform::render::Mesh* mesh);
// At the start of a frame: the builds that have ended since are handed over (their shapes are there at
// the next MeshShape call). Main thread.
void TakeFinishedMeshShapeBuilds();
// Waits for every build under way and hands it over; their shapes are there at the next MeshShape call.
// Main thread.
void FinishMeshShapeBuilds();

// The ray-cast structure of a shape made by MeshShape (sharing the shape's ownership of it), and its scale;
// nullptr for other shapes (or a mesh Embree cannot take).
std::shared_ptr<const EmbreeMesh> RayMeshOf(const btCollisionShape* shape, btVector3& scale);

}  // namespace platform::physics
