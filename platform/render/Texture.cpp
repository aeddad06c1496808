#include "platform/render/Texture.h"

#include <atomic>

namespace platform::render {

std::int32_t Texture::AllocateNativeId() {
  static std::atomic<std::int32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace platform::render
