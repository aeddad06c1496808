/*
 * Builds a Bullet sphere from a local centre and radius; each setter marks the shape changed.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeBuilders.h"

namespace platform::physics {

void SphereCollider::SetCenter(const platform::engine::Vector3& center) {
  center_ = center;
  MarkShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  MarkShapeChanged();
}

std::shared_ptr<btCollisionShape> SphereCollider::BuildShape(const platform::engine::Vector3& s) {
  // A sphere cannot stretch per axis, so the largest absolute scale wins: radius 0.5 at scale (1,
  // -3, 2) becomes 1.5.
  const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  auto sphere = std::make_unique<btSphereShape>(std::fabs(radius_) * scale);
  return OffsetShape(std::move(sphere), btVector3(center_.x * s.x, center_.y * s.y, center_.z * s.z));
}

}  // namespace platform::physics
