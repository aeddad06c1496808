#include "platform/render/Texture.h"

#include <atomic>

namespace platform::render {

std::int32_t Texture::AllocateNativeId() {
  // Process-wide: native ids name textures over the process, as a phone's GPU names them; a new run's
  // textures get new ones.
  static std::atomic<std::int32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace platform::render
