// Mesh collider: the triangles of a mesh (object space). Ray casts hit front faces only (the side the
// triangle's clockwise winding faces). When no mesh is given, the object's MeshFilter mesh is taken as the
// collider wakes. The collision structure is rebuilt when the mesh changes (its version) and shared by
// colliders of the same mesh. A large mesh's structure is built off the main thread: until it is there the
// collider is not in the world (queries answer as without it). On a non-kinematic rigid body a mesh
// collider moves as a kinematic one. Main thread.
#pragma once

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

namespace platform::physics {

class MeshCollider : public Collider {
 public:
  const std::shared_ptr<platform::render::Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<platform::render::Mesh> mesh);
  // Recorded (convex hulls are not built: the triangles are used either way).
  bool convex = false;

  void Awake() override;

 protected:
  std::shared_ptr<btCollisionShape> BuildShape(const platform::engine::Vector3& scale) override;
  std::uint64_t shapeVersion() const override;
  bool ShapeBuilding() const override;

 private:
  std::shared_ptr<platform::render::Mesh> mesh_;
};

}  // namespace platform::physics
