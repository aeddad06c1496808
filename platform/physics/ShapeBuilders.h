// Internal to the physics layer: Bullet shapes for the collider components.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>

#include "platform/engine/Vector3.h"
#include "platform/physics/EmbreeMesh.h"
#include "platform/render/Mesh.h"

namespace platform::physics {

// A convex shape placed at `offset` inside the collider (a compound only when the offset is not zero).
std::shared_ptr<btCollisionShape> OffsetShape(std::unique_ptr<btConvexInternalShape> shape,
                                              const btVector3& offset);
// The triangles of `mesh` scaled by `scale`; nullptr for a mesh without triangles. The triangle structure
// is built once per mesh version and shared.
std::shared_ptr<btCollisionShape> MeshShape(const std::shared_ptr<platform::render::Mesh>& mesh,
                                            const btVector3& scale);

// The ray-cast structure of a shape made by MeshShape, and its scale; nullptr for other shapes (or a mesh
// Embree cannot take). Built once per mesh version and shared like the triangle structure.
const EmbreeMesh* RayMeshOf(const btCollisionShape* shape, btVector3& scale);

}  // namespace platform::physics
