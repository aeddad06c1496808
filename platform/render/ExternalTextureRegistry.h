// Textures written by code outside the engine by native id, the way a tracking engine writes the camera
// picture into a GPU texture it was given: the writer publishes whole pictures under an id (any thread), the
// engine reads the latest published picture (main thread). One registry per process.
//
// The registry is a function-local static of this library: a shared library (a stand-in) that links this
// library statically shares it with the executable only when the executable exports its symbols
// (ENABLE_EXPORTS / -rdynamic), so that the shared library binds to the executable's copy.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/render/PixelBuffer.h"

namespace platform::render {

class ExternalTextureRegistry {
 public:
  static ExternalTextureRegistry& Instance();

  // Reserves a fresh id (from the same space as every texture's native id) with no picture yet. Any thread.
  std::int32_t Create();
  // Publishes `pixels` as the picture of `id`; creates the entry when `id` is new. Ids <= 0 are refused
  // (false). Any thread.
  bool Write(std::int32_t id, PixelBuffer pixels);
  // The latest picture of `id`, or nullptr when none was written. Any thread; the picture is immutable.
  std::shared_ptr<const PixelBuffer> Read(std::int32_t id) const;
  // How many pictures were written to `id` so far (0 for an unknown id). Any thread.
  std::uint64_t Version(std::int32_t id) const;
  bool Contains(std::int32_t id) const;
  // Forgets `id` and its picture. Any thread.
  void Release(std::int32_t id);
  // Forgets every id (tests).
  void Clear();

 private:
  struct Entry {
    std::shared_ptr<const PixelBuffer> pixels;
    std::uint64_t version = 0;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::int32_t, Entry> entries_;
};

}  // namespace platform::render
