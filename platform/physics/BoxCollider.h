// Box collider: a box of `size` (metres, object space) around `center` (object space). Main thread.
#pragma once

#include "platform/engine/Vector3.h"
#include "platform/physics/Collider.h"

namespace platform::physics {

class BoxCollider : public Collider {
 public:
  const platform::engine::Vector3& center() const { return center_; }
  void SetCenter(const platform::engine::Vector3& center);
  const platform::engine::Vector3& size() const { return size_; }
  void SetSize(const platform::engine::Vector3& size);

 protected:
  std::shared_ptr<btCollisionShape> BuildShape(const platform::engine::Vector3& scale) override;

 private:
  platform::engine::Vector3 center_;
  platform::engine::Vector3 size_{1.0f, 1.0f, 1.0f};
};

}  // namespace platform::physics
