/*
 * Takes a skinned mesh's bounds from its shared mesh, without consulting the bones.
 */
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform::render {

SkinnedMeshRenderer::Bounds SkinnedMeshRenderer::bounds() const {
  return WorldBoundsOf(sharedMesh.get());
}

}  // namespace platform::render
