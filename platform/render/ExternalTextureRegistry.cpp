/*
 * One mutex guards a map from native id to the latest published picture, a write count and the
 * number of pictures still promised. Writers swap in a shared pointer to an immutable buffer, so a
 * picture a reader holds outlives a later Write or Release. Read sleeps on the condition variable
 * while promises are open, which is why Write, Release and Clear notify it once the lock is
 * dropped.
 */
#include "platform/render/ExternalTextureRegistry.h"

#include "platform/render/Texture.h"

namespace platform::render {

ExternalTextureRegistry& ExternalTextureRegistry::Instance() {
  // Process-wide: textures by native id, as the GPU's of the process; the ids stay unique over it.
  static ExternalTextureRegistry registry;
  return registry;
}

std::int32_t ExternalTextureRegistry::Create() {
  const std::int32_t id = Texture::AllocateNativeId();
  std::lock_guard lock(mutex_);
  // Indexing inserts an empty entry, so Contains is true and Version is 0 before the first write.
  entries_[id];
  return id;
}

bool ExternalTextureRegistry::Write(std::int32_t id, PixelBuffer pixels) {
  if (id <= 0) return false;
  return Write(id, std::make_shared<const PixelBuffer>(std::move(pixels)));
}

bool ExternalTextureRegistry::Write(std::int32_t id, std::shared_ptr<const PixelBuffer> published) {
  if (id <= 0 || !published) return false;
  {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[id];
    entry.pixels = std::move(published);
    ++entry.version;
    // Writes without a promise are allowed; the check stops the unsigned count from wrapping below
    // 0, which would make readers wait.
    if (entry.promised > 0) --entry.promised;
  }
  written_.notify_all();
  return true;
}

void ExternalTextureRegistry::Promise(std::int32_t id) {
  if (id <= 0) return;
  std::lock_guard lock(mutex_);
  ++entries_[id].promised;
}

namespace {
// Process-wide: each thread's total wait; readers take differences.
thread_local double t_promiseWaitSeconds = 0;
}  // namespace

double ExternalTextureRegistry::ThreadPromiseWaitSeconds() {
  return t_promiseWaitSeconds;
}

std::shared_ptr<const PixelBuffer> ExternalTextureRegistry::Read(std::int32_t id) const {
  std::unique_lock lock(mutex_);
  // An id without an entry counts as kept, so a Release during the wait wakes the reader, which
  // then returns nullptr.
  const auto kept = [&] {
    const auto it = entries_.find(id);
    return it == entries_.end() || it->second.promised == 0;
  };
  if (!kept()) {
    const auto start = std::chrono::steady_clock::now();
    if (!written_.wait_for(lock, kPromiseWait, kept)) {
      // A writer that promised and never wrote (it stopped): its promise no longer holds readers up.
      if (const auto it = entries_.find(id); it != entries_.end()) it->second.promised = 0;
    }
    t_promiseWaitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Looked up afresh because the wait gives up the lock and the entry may have been erased
  // meanwhile.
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
  {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
  }
  written_.notify_all();
}

void ExternalTextureRegistry::Clear() {
  {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  written_.notify_all();
}

}  // namespace platform::render
