// PNG and JPEG decoding and encoding of PixelBuffers (libpng and libjpeg-turbo). Encoded pictures are top row
// first; PixelBuffer rows are bottom row first, so both directions flip rows. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/render/PixelBuffer.h"

namespace platform::render {

class ImageCodec {
 public:
  // The largest width or height of a picture that is decoded: the largest texture side a phone's GPU
  // takes. The pixel buffer is sized from the picture's header before any pixel is read, so a few bytes
  // claiming a larger size would otherwise ask for gigabytes.
  static constexpr int kMaxSide = 16384;
  // The most pixels a decoded picture may have: the largest texture the content uses, a panorama of
  // 8192 x 4096 shown as the sky (128 MB as RGBA). A larger one could not be shown on a phone anyway, and
  // its pixels alone would get the app killed: a 60-byte header, or a valid picture of one colour in about
  // 150 kB, may claim 16384 x 16384 (1 GB as RGBA).
  static constexpr std::int64_t kMaxPixels = std::int64_t{8192} * 4096;

  // Whether a picture whose header claims `width` x `height` may be decoded: both at least 1 and at most
  // kMaxSide, and at most kMaxPixels pixels. A refusal is logged as a warning with its reason (to the
  // process-wide engine log: decoding runs on any thread), which `why` gets too when given. Any thread.
  static bool SizeAllowed(std::int64_t width, std::int64_t height, std::string* why = nullptr);

  // Decodes PNG (to RGBA32 when the picture has alpha, else RGB24) or JPEG (to RGB24), recognised by their
  // signatures, into one pixel buffer sized from the header once it is allowed (SizeAllowed). Nothing for
  // other or broken data and for a size that is not allowed; `why` then gets the reason when given.
  static std::optional<PixelBuffer> Decode(std::span<const std::uint8_t> encoded, std::string* why = nullptr);
  // PNG of the pixels: RGBA32 stays 8-bit RGBA, RGB24 stays RGB, R8 becomes grey, float formats are clamped
  // to 0..1 and written as 8-bit RGBA. Empty for an empty buffer.
  static std::vector<std::uint8_t> EncodePng(const PixelBuffer& pixels);
  // JPEG of the pixels (alpha dropped, R8 as grey), quality 1..100 (clamped), 4:2:0. Empty for an empty
  // buffer.
  static std::vector<std::uint8_t> EncodeJpeg(const PixelBuffer& pixels, int quality = 75);
};

}  // namespace platform::render
