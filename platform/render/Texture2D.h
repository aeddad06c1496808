// A 2D texture with CPU pixels. Like a GPU texture it has two copies: the readable pixels that SetPixel,
// LoadRawTextureData and the readers work on, and the uploaded pixels that shaders and blits sample, which
// Apply() (and LoadImage) refresh. The two are one buffer from an upload until the readable pixels change
// (a decoded picture is held once, not twice). An external texture shows the latest picture written to its
// native id in the ExternalTextureRegistry instead. Pixel (0, 0) is the bottom-left corner. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Color32.h"
#include "platform/engine/Rect.h"
#include "platform/render/PixelBuffer.h"
#include "platform/render/Texture.h"

namespace platform::render {

class Texture2D : public Texture {
 public:
  using Color = platform::engine::Color;
  using Color32 = platform::engine::Color32;

  // A zeroed texture (negative sizes count as 0).
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
            bool linear = false);
  // A texture that shows the pictures written to `nativeId` in the ExternalTextureRegistry.
  static std::shared_ptr<Texture2D> CreateExternalTexture(int width, int height, TextureFormat format,
                                                          bool mipChain, bool linear, std::int32_t nativeId);
  // Points an external texture at another id (a plain texture becomes external).
  void UpdateExternalTexture(std::int32_t nativeId);
  bool isExternal() const { return externalId_ != 0; }

  int width() const override { return pixels_->width(); }
  int height() const override { return pixels_->height(); }
  TextureFormat format() const { return pixels_->format(); }
  bool mipChain() const { return mipChain_; }
  bool linear() const { return linear_; }
  bool isReadable() const { return readable_; }
  std::int32_t GetNativeTextureId() const override;

  // Replaces the readable pixels with the first width x height x pixel-size bytes of `data`; throws
  // std::invalid_argument when `data` is shorter. Not visible to shaders before Apply().
  void LoadRawTextureData(std::span<const std::uint8_t> data);
  void LoadRawTextureData(const std::uint8_t* data, std::size_t size) { LoadRawTextureData({data, size}); }
  std::vector<std::uint8_t> GetRawTextureData() const { return pixels_->bytes(); }
  // The readable pixels; the writable ones stop sharing the uploaded buffer (a copy, once).
  PixelBuffer& pixels() { return Writable(); }
  const PixelBuffer& pixels() const { return *pixels_; }

  // Uploads the readable pixels for the shaders.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  // Times Apply() (or LoadImage) uploaded pixels.
  std::uint64_t applyCount() const { return applyCount_; }
  const PixelBuffer* gpuPixels() const override;

  // Decodes PNG or JPEG bytes into the texture (its size and format become the picture's: RGBA32 for a PNG
  // with alpha, RGB24 otherwise) and uploads them, the decoded buffer serving as both copies. False, texture
  // unchanged, for data that is not a picture and for a picture larger than a texture may be
  // (ImageCodec::SizeAllowed, which logs why); `why` gets the reason when given.
  bool LoadImage(std::span<const std::uint8_t> encoded, bool markNonReadable = false,
                 std::string* why = nullptr);
  std::vector<std::uint8_t> EncodeToPNG() const;
  // Quality 1..100.
  std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

  Color GetPixel(int x, int y) const;
  // Bilinear sample at (u, v) in 0..1.
  Color GetPixelBilinear(float u, float v) const;
  void SetPixel(int x, int y, const Color& color);
  // All pixels, row by row from the bottom.
  std::vector<Color> GetPixels() const;
  std::vector<Color32> GetPixels32() const;
  // Sets all pixels from a row-by-row array; throws std::invalid_argument when the count is not width x
  // height.
  void SetPixels(std::span<const Color> colors);
  void SetPixels32(std::span<const Color32> colors);

  // New size (and format); pixels become zero. False for negative sizes.
  bool Reinitialize(int width, int height);
  bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);
  bool Resize(int width, int height) { return Reinitialize(width, height); }
  bool Resize(int width, int height, TextureFormat format, bool mipChain) {
    return Reinitialize(width, height, format, mipChain);
  }

  // Copies the region `source` (pixels, from the bottom-left) of the active render target
  // (RenderTexture::active(), else the screen buffer) into the readable pixels at (destX, destY). Parts
  // outside either picture are skipped.
  void ReadPixels(const platform::engine::Rect& source, int destX, int destY, bool recalculateMipMaps = true);

 private:
  // The readable pixels, writable only through Writable().
  PixelBuffer& Writable();

  // Never null. The same buffer as uploaded_ from an upload until Writable() parts them.
  std::shared_ptr<PixelBuffer> pixels_;
  std::shared_ptr<const PixelBuffer> uploaded_;
  bool mipChain_;
  bool linear_;
  bool readable_ = true;
  std::uint64_t applyCount_ = 0;
  std::int32_t externalId_ = 0;
  mutable std::shared_ptr<const PixelBuffer> externalSnapshot_;
};

}  // namespace platform::render
