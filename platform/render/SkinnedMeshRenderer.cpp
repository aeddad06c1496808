#include "platform/render/SkinnedMeshRenderer.h"

namespace platform::render {

SkinnedMeshRenderer::Bounds SkinnedMeshRenderer::bounds() const {
  const auto& t = transform();
  if (!sharedMesh) return Bounds(t.position(), {});
  const Bounds local = sharedMesh->bounds();
  const auto m = t.localToWorldMatrix();
  Bounds world(m.MultiplyPoint3x4(local.center), {});
  for (int i = 0; i < 8; ++i) {
    const platform::engine::Vector3 corner(i & 1 ? local.max().x : local.min().x,
                                           i & 2 ? local.max().y : local.min().y,
                                           i & 4 ? local.max().z : local.min().z);
    world.Encapsulate(m.MultiplyPoint3x4(corner));
  }
  return world;
}

}  // namespace platform::render
