// Base of every texture a material or a blit can read: 2D textures, render textures and external textures.
// Each texture has a native id (an int32 like a GPU texture name) unique in the process. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/PixelBuffer.h"

namespace platform::render {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };

// Held by std::shared_ptr wherever it is shared (materials take textures that way).
class Texture : public std::enable_shared_from_this<Texture> {
 public:
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  virtual int width() const = 0;
  virtual int height() const = 0;
  // The pixels a shader samples (what was last uploaded); nullptr when the texture holds none (a released
  // render texture, an external id nobody wrote yet). Valid until the texture changes.
  virtual const PixelBuffer* gpuPixels() const = 0;
  // The texture's native id, stable for its lifetime (> 0).
  virtual std::int32_t GetNativeTextureId() const { return nativeId_; }

  // A fresh process-wide native id (> 0). Any thread.
  static std::int32_t AllocateNativeId();

 protected:
  Texture() : nativeId_(AllocateNativeId()) {}
  explicit Texture(std::int32_t nativeId) : nativeId_(nativeId) {}

 private:
  std::int32_t nativeId_;
};

}  // namespace platform::render
