#include "platform/render/ExternalTextureRegistry.h"

#include "platform/render/Texture.h"

namespace platform::render {

ExternalTextureRegistry& ExternalTextureRegistry::Instance() {
  static ExternalTextureRegistry registry;
  return registry;
}

std::int32_t ExternalTextureRegistry::Create() {
  const std::int32_t id = Texture::AllocateNativeId();
  std::lock_guard lock(mutex_);
  entries_[id];
  return id;
}

bool ExternalTextureRegistry::Write(std::int32_t id, PixelBuffer pixels) {
  if (id <= 0) return false;
  auto published = std::make_shared<const PixelBuffer>(std::move(pixels));
  std::lock_guard lock(mutex_);
  Entry& entry = entries_[id];
  entry.pixels = std::move(published);
  ++entry.version;
  return true;
}

std::shared_ptr<const PixelBuffer> ExternalTextureRegistry::Read(std::int32_t id) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.pixels;
}

std::uint64_t ExternalTextureRegistry::Version(std::int32_t id) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(id);
  return it == entries_.end() ? 0 : it->second.version;
}

bool ExternalTextureRegistry::Contains(std::int32_t id) const {
  std::lock_guard lock(mutex_);
  return entries_.count(id) != 0;
}

void ExternalTextureRegistry::Release(std::int32_t id) {
  std::lock_guard lock(mutex_);
  entries_.erase(id);
}

void ExternalTextureRegistry::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace platform::render
