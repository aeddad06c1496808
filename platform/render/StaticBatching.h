// Static batching: combining static meshes into batches is a drawing optimisation with no effect here, so a
// call only marks the mesh renderers under the root as batched and is recorded. Main thread.
#pragma once

#include <cstdint>

#include "platform/engine/SceneObject.h"

namespace platform::render {

class StaticBatching {
 public:
  // Marks every mesh renderer of `root` and its descendants (inactive ones too) whose object is static.
  // Returns how many were marked.
  static int Combine(platform::engine::SceneObject& root);
  // Calls of Combine so far.
  static std::uint64_t combineCount();
};

}  // namespace platform::render
