// Pool behind RenderTexture::GetTemporary/ReleaseTemporary: released textures are kept and handed out again
// for the same width, height, depth and format, so their native ids are reused; a texture left unused for
// kMaxIdleFrames frames is destroyed. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/RenderTexture.h"

namespace platform::render {

class RenderTexturePool {
 public:
  static constexpr std::uint64_t kMaxIdleFrames = 15;

  static RenderTexturePool& Instance();

  std::shared_ptr<RenderTexture> Get(int width, int height, int depthBits, RenderTextureFormat format);
  // False when `texture` is not an in-use texture of this pool.
  bool Release(const std::shared_ptr<RenderTexture>& texture);
  // One frame passed (called by the render pipeline at the end of each frame): destroys textures that were
  // idle for more than kMaxIdleFrames frames.
  void AdvanceFrame();
  // Textures held (in use + idle), and the idle ones.
  std::size_t size() const { return entries_.size(); }
  std::size_t idleCount() const;
  // Destroys every idle texture and forgets in-use ones (tests; engine teardown).
  void Clear();

 private:
  struct Entry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
    std::uint64_t releasedAt = 0;
  };
  std::vector<Entry> entries_;
  std::uint64_t frame_ = 0;
};

}  // namespace platform::render
