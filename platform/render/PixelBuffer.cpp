/*
 * Translates between packed bytes and float RGBA pixels. Read and Write hold the per-format
 * layouts; the resampling, filling and converting methods are built on them, so a new format needs
 * a case in both switches. The offset arithmetic relies on the byte vector being exactly width x
 * height x pixel size, which Reset and the byte-taking constructor establish.
 */
#include "platform/render/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/render/HalfFloat.h"

namespace platform::render {
namespace {

std::uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  // Rounds to nearest, halves upwards: 0.5 gives 127.5 and is stored as 128.
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

PixelBuffer::PixelBuffer(int width, int height, TextureFormat format) {
  Reset(width, height, format);
}

// The size check reads the member, not the parameter, because the parameter has already been moved
// from. A negative size becomes 0 and so accepts only an empty vector.
PixelBuffer::PixelBuffer(int width, int height, TextureFormat format, std::vector<std::uint8_t> bytes)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), bytes_(std::move(bytes)) {
  // The cast comes first so the whole product is computed in size_t; 50000 x 50000 would already
  // overflow a 32-bit int.
  const std::size_t expected = static_cast<std::size_t>(width_) * height_ * BytesPerPixel(format_);
  if (bytes_.size() != expected) {
    throw std::invalid_argument("pixel data of " + std::to_string(bytes_.size()) + " bytes for " +
                                std::to_string(width_) + "x" + std::to_string(height_) + " needs " +
                                std::to_string(expected));
  }
}

void PixelBuffer::Reset(int width, int height, TextureFormat format) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  format_ = format;
  bytes_.assign(static_cast<std::size_t>(width_) * height_ * BytesPerPixel(format_), 0);
}

Rgba PixelBuffer::Read(int x, int y) const {
  if (empty()) return {0, 0, 0, 0};
  // The empty check above must come first: with width 0 the upper bound would be -1, and
  // std::clamp is undefined when the bounds are reversed.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Pixel (1, 2) of a 4-wide buffer at 4 bytes a pixel starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = bytes_.data() + (static_cast<std::size_t>(y) * width_ + x) * BytesPerPixel(format_);
  switch (format_) {
    case TextureFormat::RGBA32:
      return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    case TextureFormat::RGB24:
      return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    case TextureFormat::R8:
      return {p[0] / 255.0f, 0.0f, 0.0f, 1.0f};
    case TextureFormat::RHalf: {
      std::uint16_t h;
      // Copying the bytes out avoids reading them through a pointer of another type, which the
      // aliasing rules forbid.
      std::memcpy(&h, p, 2);
      return {HalfToFloat(h), 0.0f, 0.0f, 1.0f};
    }
    case TextureFormat::RFloat: {
      float f;
      std::memcpy(&f, p, 4);
      return {f, 0.0f, 0.0f, 1.0f};
    }
    case TextureFormat::RGBAFloat: {
      Rgba out;
      std::memcpy(out.data(), p, 16);
      return out;
    }
  }
  return {0, 0, 0, 0};
}

void PixelBuffer::Write(int x, int y, const Rgba& c) {
  // Unlike Read, nothing is clamped here. The test also covers an empty buffer, since no x is
  // below a width of 0.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = bytes_.data() + (static_cast<std::size_t>(y) * width_ + x) * BytesPerPixel(format_);
  switch (format_) {
    case TextureFormat::RGBA32:
      // Alpha is the only difference from RGB24, so it is stored first and the colour bytes are
      // shared by falling through.
      p[3] = ToByte(c[3]);
      [[fallthrough]];
    case TextureFormat::RGB24:
      p[0] = ToByte(c[0]);
      p[1] = ToByte(c[1]);
      p[2] = ToByte(c[2]);
      break;
    case TextureFormat::R8:
      p[0] = ToByte(c[0]);
      break;
    case TextureFormat::RHalf: {
      const std::uint16_t h = FloatToHalf(c[0]);
      std::memcpy(p, &h, 2);
      break;
    }
    case TextureFormat::RFloat:
      std::memcpy(p, c.data(), 4);
      break;
    case TextureFormat::RGBAFloat:
      std::memcpy(p, c.data(), 16);
      break;
  }
}

Rgba PixelBuffer::Sample(float u, float v) const {
  if (empty()) return {0, 0, 0, 0};
  // Subtracting 0.5 moves from edge-based to centre-based positions. With width 4, u = 0.5 gives
  // 1.5, halfway between pixels 1 and 2; u = 0 gives -0.5, whose two neighbours, -1 and 0, both
  // read as pixel 0 through Read's clamping.
  const float fx = std::clamp(u, 0.0f, 1.0f) * width_ - 0.5f;
  const float fy = std::clamp(v, 0.0f, 1.0f) * height_ - 0.5f;
  // floor is needed because the position can be negative: a plain cast would turn -0.5 into 0 and
  // make the blend weight -0.5.
  const int x0 = static_cast<int>(std::floor(fx));
  const int y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0;
  const float ty = fy - y0;
  const Rgba a = Read(x0, y0), b = Read(x0 + 1, y0), c = Read(x0, y0 + 1), d = Read(x0 + 1, y0 + 1);
  Rgba out;
  for (int i = 0; i < 4; ++i) {
    const float top = a[i] + (b[i] - a[i]) * tx;
    const float bottom = c[i] + (d[i] - c[i]) * tx;
    out[i] = top + (bottom - top) * ty;
  }
  return out;
}

void PixelBuffer::Fill(const Rgba& pixel) {
  if (empty()) return;
  Write(0, 0, pixel);
  // Doubling copies: the filled prefix is copied onto the rest, so a frame-sized buffer takes a few dozen
  // block copies instead of one small copy a pixel (which dominates a frame in unoptimised builds).
  const std::size_t total = bytes_.size();
  // For 20 bytes at 4 a pixel the copies are 4, 8 and then min(16, 4) = 4 bytes. No copy is longer
  // than the filled prefix, so source and destination never overlap.
  for (std::size_t filled = BytesPerPixel(format_); filled < total; filled *= 2)
    std::memcpy(bytes_.data() + filled, bytes_.data(), std::min(filled, total - filled));
}

// Each pixel passes through Rgba, so channels the target lacks are lost: RGBA32 to R8 keeps red
// only.
PixelBuffer PixelBuffer::ConvertedTo(TextureFormat format) const {
  if (format == format_) return *this;
  PixelBuffer out(width_, height_, format);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x)
      out.Write(x, y, Read(x, y));
  }
  return out;
}

void PixelBuffer::CopyFrom(const PixelBuffer& source) {
  if (source.width_ == width_ && source.height_ == height_ && source.format_ == format_) {
    if (!bytes_.empty()) std::memcpy(bytes_.data(), source.bytes_.data(), bytes_.size());
    return;
  }
  // Same size but another format: pixels map one to one, so no filtering is wanted.
  if (source.width_ == width_ && source.height_ == height_) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x)
        Write(x, y, source.Read(x, y));
    }
    return;
  }
  // Samples at the centre of each destination pixel. Shrinking 4 pixels to 2, x = 0 gives u = 0.25
  // and source position 0.5, the average of pixels 0 and 1. An empty source fills the buffer with
  // zeros.
  for (int y = 0; y < height_; ++y) {
    const float v = (y + 0.5f) / height_;
    for (int x = 0; x < width_; ++x)
      Write(x, y, source.Sample((x + 0.5f) / width_, v));
  }
}

}  // namespace platform::render
