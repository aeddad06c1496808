// A texture as a content bundle holds it: the encoded PNG or JPEG bytes as written (decode with PngCodec or
// JpegCodec, or hand the bytes to the render layer's loader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::io {

struct BundleTexture {
  enum class Format { Png, Jpeg };
  std::string name;
  Format format = Format::Png;
  int width = 0;   // from the encoded header
  int height = 0;  // from the encoded header
  std::vector<std::uint8_t> bytes;
};

}  // namespace platform::io
