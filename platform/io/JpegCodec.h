// JPEG encoding (RGB/RGBA/grey pixels and NV21 camera frames) and decoding over libjpeg-turbo.
// Thread-safe: every thread uses its own codec handles.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/io/ImageBuffer.h"
#include "platform/io/Nv21Frame.h"

namespace platform::io {

class JpegCodec {
 public:
  static constexpr int kDefaultQuality = 75;

  // Encodes interleaved pixels (1, 3 or 4 channels; the alpha of 4 is dropped) with 4:2:0 chroma (grey:
  // none). Quality 1..100. None when the image is invalid or the encoder fails.
  static std::optional<std::vector<std::uint8_t>> Encode(const ImageBuffer& image,
                                                         int quality = kDefaultQuality);
  // Encodes an NV21 frame straight from its planes (no RGB step), 4:2:0. Any size, odd ones included; only
  // the frame's own bytes are read: yStride * (height - 1) + width of luma and
  // vuStride * (ceil(height/2) - 1) + 2 * ceil(width/2) of V,U pairs.
  static std::optional<std::vector<std::uint8_t>> EncodeNv21(const Nv21Frame& frame,
                                                             int quality = kDefaultQuality);

  // Decodes to `channels` (1, 3 or 4; alpha is 255). None when the bytes are no decodable JPEG, or one whose
  // header claims a size render::ImageCodec::SizeAllowed refuses (the header alone sizes the pixels).
  static std::optional<ImageBuffer> Decode(std::span<const std::uint8_t> bytes, int channels = 3);
  // Width and height from the header only.
  static std::optional<std::pair<int, int>> ReadSize(std::span<const std::uint8_t> bytes);
};

}  // namespace platform::io
