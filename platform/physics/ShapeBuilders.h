// Internal to the physics layer: Bullet shapes for the collider components.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>

#include "platform/engine/Vector3.h"
#include "platform/render/Mesh.h"

namespace platform::physics {

// A convex shape placed at `offset` inside the collider (a compound only when the offset is not zero).
std::shared_ptr<btCollisionShape> OffsetShape(std::unique_ptr<btConvexInternalShape> shape,
                                              const btVector3& offset);
// The triangles of `mesh` scaled by `scale`; nullptr for a mesh without triangles. The triangle structure
// is built once per mesh version and shared.
std::shared_ptr<btCollisionShape> MeshShape(const std::shared_ptr<platform::render::Mesh>& mesh,
                                            const btVector3& scale);

}  // namespace platform::physics
