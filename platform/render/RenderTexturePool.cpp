/*
 * Lends out textures and takes them back, matching requests on exact size, depth and format. An
 * entry stays in the list while lent, with inUse telling the two states apart. AdvanceFrame drives
 * the clock by which idle entries expire.
 */
#include "platform/render/RenderTexturePool.h"

#include <algorithm>
#include <string>

namespace platform::render {

RenderTexturePool& RenderTexturePool::Instance() {
  // Process-wide: the temporary textures of the process, as a GPU pool; a texture taken is given back and
  // unused ones age out.
  static RenderTexturePool pool;
  return pool;
}

std::shared_ptr<RenderTexture> RenderTexturePool::Get(int width, int height, int depthBits,
                                                      RenderTextureFormat format) {
  // Holders can destroy a texture themselves; purging those first keeps the search from handing
  // out a dead one.
  std::erase_if(entries_, [](const Entry& e) { return e.texture->destroyed(); });
  for (Entry& entry : entries_) {
    const RenderTexture& t = *entry.texture;
    if (!entry.inUse && t.width() == width && t.height() == height && t.depth() == depthBits &&
        t.format() == format) {
      entry.inUse = true;
      // Allocates only if a holder had released the pixels; otherwise the previous user's contents
      // are still there.
      entry.texture->Create();
      return entry.texture;
    }
  }
  auto texture = std::make_shared<RenderTexture>(width, height, depthBits, format);
  texture->name = "TempBuffer " + std::to_string(texture->GetNativeTextureId());
  texture->Create();
  entries_.push_back({texture, true, frame_});
  return texture;
}

bool RenderTexturePool::Release(const std::shared_ptr<RenderTexture>& texture) {
  for (Entry& entry : entries_) {
    // Requiring inUse makes a second release return false without restarting the idle time.
    if (entry.texture == texture && entry.inUse) {
      entry.inUse = false;
      entry.releasedAt = frame_;
      return true;
    }
  }
  return false;
}

void RenderTexturePool::AdvanceFrame() {
  ++frame_;
  std::erase_if(entries_, [this](const Entry& e) {
    if (e.texture->destroyed()) return true;
    // A texture released at frame 10 survives frame 25 (15 idle) and is destroyed at frame 26 (16
    // idle).
    if (!e.inUse && frame_ - e.releasedAt > kMaxIdleFrames) {
      e.texture->Destroy();
      return true;
    }
    return false;
  });
}

std::size_t RenderTexturePool::idleCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const Entry& e) { return !e.inUse && !e.texture->destroyed(); }));
}

void RenderTexturePool::Clear() {
  for (Entry& entry : entries_) {
    // Lent textures stay valid for their holders, but a later Release of one returns false.
    if (!entry.inUse) entry.texture->Destroy();
  }
  entries_.clear();
}

}  // namespace platform::render
