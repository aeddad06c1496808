// PNG encoding and decoding over libpng (8 bits a channel). Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/io/ImageBuffer.h"

namespace platform::io {

class PngCodec {
 public:
  // Encodes 1, 3 or 4 channels losslessly. None when the image is invalid.
  static std::optional<std::vector<std::uint8_t>> Encode(const ImageBuffer& image);
  // Decodes any PNG to `channels` (1, 3 or 4; missing alpha is 255, grey is replicated, 16-bit is reduced).
  // None when the bytes are no PNG, or when its header claims a size render::ImageCodec::SizeAllowed
  // refuses (the header alone sizes the pixels).
  static std::optional<ImageBuffer> Decode(std::span<const std::uint8_t> bytes, int channels = 4);
  // True when the bytes start with the PNG signature.
  static bool LooksLikePng(std::span<const std::uint8_t> bytes);
};

}  // namespace platform::io
