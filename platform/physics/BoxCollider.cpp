/*
 * Turns a box's centre and size into a Bullet shape, both multiplied by the scale axis by axis.
 * The setters only store the value and mark the shape changed; the new box exists once BuildShape
 * is called again.
 */
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeBuilders.h"

namespace platform::physics {

void BoxCollider::SetCenter(const platform::engine::Vector3& center) {
  center_ = center;
  MarkShapeChanged();
}

void BoxCollider::SetSize(const platform::engine::Vector3& size) {
  size_ = size;
  MarkShapeChanged();
}

std::shared_ptr<btCollisionShape> BoxCollider::BuildShape(const platform::engine::Vector3& s) {
  const btVector3 half(std::fabs(size_.x * s.x) * 0.5f, std::fabs(size_.y * s.y) * 0.5f,
                       std::fabs(size_.z * s.z) * 0.5f);
  auto box = std::make_unique<btBoxShape>(half);
  // Bullet keeps a collision margin inside the box; it must stay below the smallest half size.
  const btScalar minHalf = std::min({half.x(), half.y(), half.z()});
  // A smallest half size of 0.05 gives a margin of 0.025; from 0.08 upwards the 0.04 cap applies.
  box->setMargin(std::min<btScalar>(0.04f, std::max<btScalar>(minHalf * 0.5f, 1e-4f)));
  return OffsetShape(std::move(box), btVector3(center_.x * s.x, center_.y * s.y, center_.z * s.z));
}

}  // namespace platform::physics
