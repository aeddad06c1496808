// Textures written by code outside the engine by native id, the way a tracking engine writes the camera
// picture into a GPU texture it was given: the writer publishes whole pictures under an id (any thread), the
// engine reads the latest published picture (main thread). A writer that has promised a picture (its frame is
// out, the picture still being drawn) makes readers wait for it, as a GPU waits on the fence of a texture
// update before sampling it. One registry per process.
//
// The registry lives in the shared GPU library (vessa_platform_gpu), which the app and a tracking engine
// loaded with dlopen both link: both see the one registry of the process.
#pragma once

#include <chrono>
#include <condition_variable>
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
  // The same with a picture the writer shares (it must not change it any more).
  bool Write(std::int32_t id, std::shared_ptr<const PixelBuffer> pixels);
  // Promises the next picture of `id` (ids <= 0 are ignored): until as many pictures as were promised are
  // written, Read waits for them. Any thread.
  void Promise(std::int32_t id);
  // The latest picture of `id`, or nullptr when none was written; once every promised picture is written (a
  // promise not kept within kPromiseWait is given up). Any thread; the picture is immutable.
  std::shared_ptr<const PixelBuffer> Read(std::int32_t id) const;
  static constexpr std::chrono::seconds kPromiseWait{10};
  // Seconds the calling thread has waited in Read for promised pictures so far (the writer's time, not the
  // reader's: the app's frame costs leave it out).
  static double ThreadPromiseWaitSeconds();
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
    mutable std::uint64_t promised = 0;  // pictures promised and not written yet (a reader gives up on them)
  };
  mutable std::mutex mutex_;
  mutable std::condition_variable written_;
  std::unordered_map<std::int32_t, Entry> entries_;
};

}  // namespace platform::render
