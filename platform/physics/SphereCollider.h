// Sphere collider: `radius` (metres, scaled by the largest axis of the object's scale) around `center`
// (object space). Main thread.
#pragma once

#include "platform/engine/Vector3.h"
#include "platform/physics/Collider.h"

namespace platform::physics {

class SphereCollider : public Collider {
 public:
  const platform::engine::Vector3& center() const { return center_; }
  void SetCenter(const platform::engine::Vector3& center);
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::shared_ptr<btCollisionShape> BuildShape(const platform::engine::Vector3& scale) override;

 private:
  platform::engine::Vector3 center_;
  float radius_ = 0.5f;
};

}  // namespace platform::physics
