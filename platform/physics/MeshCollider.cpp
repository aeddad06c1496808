#include "platform/physics/MeshCollider.h"

#include "platform/physics/ShapeBuilders.h"
#include "platform/render/MeshFilter.h"

namespace platform::physics {

void MeshCollider::SetSharedMesh(std::shared_ptr<platform::render::Mesh> mesh) {
  mesh_ = std::move(mesh);
  MarkShapeChanged();
}

void MeshCollider::Awake() {
  if (mesh_) return;
  if (const auto* filter = GetComponent<platform::render::MeshFilter>()) SetSharedMesh(filter->sharedMesh());
}

std::uint64_t MeshCollider::shapeVersion() const {
  // Settings changes (a new mesh among them) in the high bits, edits of the mesh in the low bits.
  return (Collider::shapeVersion() << 40) + (mesh_ ? mesh_->version() : 0);
}

bool MeshCollider::ShapeBuilding() const {
  return mesh_ && MeshShapeBuilding(mesh_.get());
}

std::shared_ptr<btCollisionShape> MeshCollider::BuildShape(const platform::engine::Vector3& s) {
  return MeshShape(mesh_, btVector3(s.x, s.y, s.z));
}

}  // namespace platform::physics
