// NV21 camera frame -> JPEG, the host's "YuvToJpeg" conversion (the platform's JPEG codec). NV21: a
// full-resolution Y plane (stride = width) followed by interleaved V/U samples at half resolution in both
// directions. Any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace standins::host {

class Nv21JpegEncoder {
 public:
  static constexpr int kDefaultQuality = 90;

  // Throws std::invalid_argument for a non-positive size or too few bytes, std::runtime_error when the
  // encoder fails.
  static std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& nv21, int width, int height,
                                          int quality = kDefaultQuality);
  // Bytes an NV21 frame of that size needs.
  static std::size_t FrameSize(int width, int height);
};

}  // namespace standins::host
