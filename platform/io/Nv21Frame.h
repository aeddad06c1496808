// A view of one NV21 camera image (not owned): a full-resolution Y plane and a half-resolution plane of
// interleaved V,U pairs ((width+1)/2 pairs a row, (height+1)/2 rows). Strides are in bytes.
#pragma once

#include <cstdint>

namespace platform::io {

struct Nv21Frame {
  const std::uint8_t* y = nullptr;
  const std::uint8_t* vu = nullptr;
  int width = 0;
  int height = 0;
  int yStride = 0;   // 0 means width
  int vuStride = 0;  // 0 means 2 * ((width + 1) / 2)
};

}  // namespace platform::io
