// Pixel formats of CPU textures and render textures, and their sizes in bytes.
#pragma once

#include <cstddef>

namespace platform::render {

// Storage layout of one pixel. RGBA32 is 8 bits a channel (RGBA8); RHalf is one 16-bit float (R16F);
// RGBAFloat is four 32-bit floats (RGBA32F); RFloat is one 32-bit float (R32F).
enum class TextureFormat { RGBA32, RGB24, R8, RHalf, RGBAFloat, RFloat };

// Bytes one pixel of `format` takes.
constexpr std::size_t BytesPerPixel(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA32:
      return 4;
    case TextureFormat::RGB24:
      return 3;
    case TextureFormat::R8:
      return 1;
    case TextureFormat::RHalf:
      return 2;
    case TextureFormat::RGBAFloat:
      return 16;
    case TextureFormat::RFloat:
      return 4;
  }
  return 4;
}

// Number of colour channels `format` stores.
constexpr int ChannelCount(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA32:
    case TextureFormat::RGBAFloat:
      return 4;
    case TextureFormat::RGB24:
      return 3;
    case TextureFormat::R8:
    case TextureFormat::RHalf:
    case TextureFormat::RFloat:
      return 1;
  }
  return 4;
}

}  // namespace platform::render
