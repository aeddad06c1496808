// Draws a skinned mesh bent by bone transforms (recorded: mesh, bones, root bone). Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace platform::render {

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  std::vector<platform::engine::Handle<platform::engine::Transform>> bones;
  platform::engine::Handle<platform::engine::Transform> rootBone;
  bool updateWhenOffscreen = false;

  Bounds bounds() const override;
};

}  // namespace platform::render
