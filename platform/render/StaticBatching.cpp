#include "platform/render/StaticBatching.h"

#include "platform/render/MeshRenderer.h"

namespace platform::render {
namespace {
// Process-wide: a count of calls over the process; readers take differences.
std::uint64_t& Calls() {
  static std::uint64_t calls = 0;
  return calls;
}
}  // namespace

int StaticBatching::Combine(platform::engine::SceneObject& root) {
  ++Calls();
  int marked = 0;
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) {
    if (r->gameObject().isStatic()) {
      r->MarkStaticBatched();
      ++marked;
    }
  }
  return marked;
}

std::uint64_t StaticBatching::combineCount() {
  return Calls();
}

}  // namespace platform::render
