// Decoded pixels of a picture: 8 bits a channel, rows top to bottom without padding, channels interleaved
// (1 = grey, 3 = RGB, 4 = RGBA).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::io {

struct ImageBuffer {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> pixels;  // width * height * channels bytes

  std::size_t rowBytes() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  }
  bool valid() const {
    return width > 0 && height > 0 && (channels == 1 || channels == 3 || channels == 4) &&
           pixels.size() == rowBytes() * static_cast<std::size_t>(height);
  }
};

}  // namespace platform::io
