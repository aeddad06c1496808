/*
 * Implements render targets whose pixels are allocated lazily and can be dropped and recreated
 * under one native id. The constructor enters the texture in a process-wide id map, and Destroy or
 * the destructor takes it out. Access through pixels() goes by way of Create, which allocates
 * unless the texture was destroyed. The map holds raw pointers and so keeps nothing alive, while
 * the active slot shares ownership.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <unordered_map>

#include "platform/render/RenderTexturePool.h"

namespace platform::render {
namespace detail {

// Never destroyed: textures held by other statics are destroyed at exit after any function-local static.
// Process-wide: the render textures alive by native id, as the GPU's of the process; each takes itself out
// when it goes.
std::unordered_map<std::int32_t, RenderTexture*>& LiveTextures() {
  static auto* live = new std::unordered_map<std::int32_t, RenderTexture*>();
  return *live;
}

// Allocated once and never deleted, so the texture in this slot is not destroyed during static
// destruction.
std::shared_ptr<RenderTexture>& ActiveTexture() {
  static auto* active = new std::shared_ptr<RenderTexture>();
  return *active;
}

}  // namespace detail

TextureFormat StorageFormat(RenderTextureFormat format) {
  switch (format) {
    case RenderTextureFormat::Default:
    case RenderTextureFormat::ARGB32:
      return TextureFormat::RGBA32;
    case RenderTextureFormat::ARGBHalf:
    case RenderTextureFormat::ARGBFloat:
    case RenderTextureFormat::RFloat:
      return TextureFormat::RGBAFloat;
    case RenderTextureFormat::RHalf:
      return TextureFormat::RHalf;
    case RenderTextureFormat::R8:
      return TextureFormat::R8;
  }
  // Reached only by a value that matches no case, such as one cast from an unknown number.
  return TextureFormat::RGBA32;
}

}  // namespace platform::render

namespace platform::engine {

using platform::render::RenderTexturePool;
using platform::render::StorageFormat;
using platform::render::detail::ActiveTexture;
using platform::render::detail::LiveTextures;
using RenderTexture = RenderImage;
using platform::render::PixelBuffer;

RenderTexture::RenderImage(int width, int height, int depthBits, RenderTextureFormat format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), depthBits_(depthBits), format_(format) {
  // Registered before any pixels exist, so a lookup by id can return a texture that is not created
  // yet.
  LiveTextures()[GetNativeTextureId()] = this;
}

RenderTexture::~RenderImage() {
  auto& live = LiveTextures();
  const auto it = live.find(GetNativeTextureId());
  // After Destroy the entry is already gone. Comparing the pointer makes sure that an entry
  // belonging to another texture is never removed.
  if (it != live.end() && it->second == this) live.erase(it);
}

void RenderTexture::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Compared after clamping, so asking for -5 on a 0-wide texture counts as no change. An
  // unchanged size keeps the pixels.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  Release();
}

bool RenderTexture::Create() {
  if (destroyed_) return false;
  // An allocated texture is left alone, so repeated calls do not clear what was drawn.
  if (!created_) {
    pixels_.Reset(width_, height_, StorageFormat(format_));
    created_ = true;
  }
  return true;
}

void RenderTexture::Release() {
  pixels_ = PixelBuffer();
  created_ = false;
}

void RenderTexture::Destroy() {
  if (destroyed_) return;
  Release();
  // From here on Create refuses, so a remaining holder cannot bring the pixels back.
  destroyed_ = true;
  LiveTextures().erase(GetNativeTextureId());
  // Must stay last: the active slot may hold the final reference, in which case the reset runs the
  // destructor and no member may be touched afterwards.
  if (ActiveTexture().get() == this) ActiveTexture().reset();
}

PixelBuffer& RenderTexture::pixels() {
  // The result can be ignored: when Create refuses, pixels_ is the empty buffer that Release left.
  Create();
  return pixels_;
}

RenderTexture* RenderTexture::FindByNativeId(std::int32_t id) {
  const auto& live = LiveTextures();
  const auto it = live.find(id);
  return it == live.end() ? nullptr : it->second;
}

std::shared_ptr<RenderTexture> RenderTexture::active() {
  return ActiveTexture();
}

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) {
  // The previous texture loses this reference and is deleted if it was the last one.
  ActiveTexture() = std::move(texture);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits,
                                                           RenderTextureFormat format) {
  return RenderTexturePool::Instance().Get(width, height, depthBits, format);
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  RenderTexturePool::Instance().Release(texture);
}

}  // namespace platform::engine
