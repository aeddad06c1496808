/*
 * Forwards the light's rotation to and from its object's transform, so the light stores none
 * itself.
 */
#include "platform/render/Light.h"

#include "platform/engine/Transform.h"

namespace platform::render {

platform::engine::Quaternion Light::rotation() const {
  return transform().rotation();
}

void Light::SetRotation(const platform::engine::Quaternion& rotation) {
  transform().SetRotation(rotation);
}

}  // namespace platform::render
