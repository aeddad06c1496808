// Draws the mesh of the object's MeshFilter with its materials (recorded, not rasterised). Main thread.
#pragma once

#include "platform/render/Renderer.h"

namespace platform::render {

class MeshRenderer : public Renderer {
 public:
  // Set by static batching (StaticBatching::Combine).
  bool isPartOfStaticBatch() const { return staticBatched_; }
  void MarkStaticBatched() { staticBatched_ = true; }

 private:
  bool staticBatched_ = false;
};

}  // namespace platform::render
