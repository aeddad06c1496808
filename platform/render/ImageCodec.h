// PNG and JPEG decoding and encoding of PixelBuffers (libpng and libjpeg-turbo). Encoded pictures are top row
// first; PixelBuffer rows are bottom row first, so both directions flip rows. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/render/PixelBuffer.h"

namespace platform::render {

class ImageCodec {
 public:
  // The largest width or height of a picture that is decoded: the largest texture side a phone's GPU
  // takes. The pixel buffer is sized from the picture's header before any pixel is read, so a few bytes
  // claiming a larger size would otherwise ask for gigabytes.
  static constexpr int kMaxSide = 16384;

  // Decodes PNG (to RGBA32 when the picture has alpha, else RGB24) or JPEG (to RGB24), recognised by their
  // signatures. Nothing for other or broken data, and for a picture wider or higher than kMaxSide.
  static std::optional<PixelBuffer> Decode(std::span<const std::uint8_t> encoded);
  // PNG of the pixels: RGBA32 stays 8-bit RGBA, RGB24 stays RGB, R8 becomes grey, float formats are clamped
  // to 0..1 and written as 8-bit RGBA. Empty for an empty buffer.
  static std::vector<std::uint8_t> EncodePng(const PixelBuffer& pixels);
  // JPEG of the pixels (alpha dropped, R8 as grey), quality 1..100 (clamped), 4:2:0. Empty for an empty
  // buffer.
  static std::vector<std::uint8_t> EncodeJpeg(const PixelBuffer& pixels, int quality = 75);
};

}  // namespace platform::render
