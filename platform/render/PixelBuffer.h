// CPU pixel storage shared by textures, render textures and external textures: a width x height grid of one
// TextureFormat, rows top to bottom as stored (row 0 is texture coordinate v = 0, the bottom of the picture
// in texture space), tightly packed (no row padding).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/TextureFormat.h"

namespace platform::render {

// A pixel as four float channels r, g, b, a. 8-bit formats map 0..255 to 0..1; formats without alpha read 1;
// one-channel formats read (r, 0, 0, 1).
using Rgba = std::array<float, 4>;

class PixelBuffer {
 public:
  PixelBuffer() = default;
  // A zero-filled buffer. Negative sizes count as 0.
  PixelBuffer(int width, int height, TextureFormat format);
  // Takes `bytes` as the pixels; throws std::invalid_argument when the size is not width x height x pixel
  // size.
  PixelBuffer(int width, int height, TextureFormat format, std::vector<std::uint8_t> bytes);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  std::size_t rowBytes() const { return static_cast<std::size_t>(width_) * BytesPerPixel(format_); }
  std::size_t byteSize() const { return bytes_.size(); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }

  // Pixel (x, y); coordinates outside the buffer are clamped to the edge. An empty buffer reads (0,0,0,0).
  Rgba Read(int x, int y) const;
  // Writes pixel (x, y), converting to the buffer's format (8-bit channels clamp to 0..1 and round).
  // Coordinates outside the buffer are ignored.
  void Write(int x, int y, const Rgba& pixel);
  // Bilinear sample at texture coordinates (u, v) in 0..1 (clamped), pixel centres at (i + 0.5) / size.
  Rgba Sample(float u, float v) const;
  // Fills every pixel with `pixel`.
  void Fill(const Rgba& pixel);

  // Reallocates to the new size and format; contents become zero.
  void Reset(int width, int height, TextureFormat format);
  // Same pixels in another format.
  PixelBuffer ConvertedTo(TextureFormat format) const;
  // Copies `source` into this buffer: a byte copy when size and format match, else a bilinear resample with
  // format conversion.
  void CopyFrom(const PixelBuffer& source);

  friend bool operator==(const PixelBuffer&, const PixelBuffer&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::render
