/*
 * Converts an NV21 frame to planar RGB and packs planar RGB, or a single plane, into the bytes of
 * a BMP file. ConvertYUV2RGB fills a buffer the caller owns, in the plane order EncodeBMP expects,
 * so the output of one can go straight into the other. Both check sizes and buffer lengths before
 * touching a pixel, and report problems by exception. The two writers differ only in how they
 * encode one channel, and the test routine runs the whole chain from file to file.
 */
#include "session/YUV2RGBConvertor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "foundation/VireLog.h"
#include "platform/io/Files.h"

namespace {

// Runs before sizes are cast to std::size_t, where -1 would become a huge count and defeat the
// length checks. Zero passes and gives an empty picture.
void CheckSize(int width, int height, const char* what) {
  if (width < 0 || height < 0)
    throw std::invalid_argument(std::string(what) + ": width and height must not be negative");
}

// The clamp has to come before the narrowing cast, which would otherwise wrap: 340.2 becomes 340,
// then 255, not 84. A value of -0.9 truncates to 0.
std::uint8_t ClampToByte(double value) {
  // Truncation toward zero first, as the integer conversion of the formula does.
  const long truncated = static_cast<long>(value);
  return static_cast<std::uint8_t>(std::clamp(truncated, 0L, 255L));
}

// Writes the low byte first by shifting, so the result does not depend on the machine's byte
// order: 24 is stored as 24, 0. There is no bounds check; `at` and the byte after it must lie
// inside `out`.
void PutLe16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// Adding 3 before the integer division rounds up: width 5 has 15 bytes and gives 16, while width 4
// has 12 and stays 12. A negative width counts as 0.
std::size_t YUV2RGBConvertor::BmpRowSize(int width) {
  const std::size_t bytes = 3 * static_cast<std::size_t>(std::max(width, 0));
  return (bytes + 3) / 4 * 4;
}

void YUV2RGBConvertor::ConvertYUV2RGB(std::span<const std::uint8_t> yuvFrame,
                                      std::span<std::uint8_t> rgbFrame, int width, int height) {
  CheckSize(width, height, "ConvertYUV2RGB");
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t n = w * h;
  // Every index a pixel reads: the luma plane, and for the last block row the chroma pair of the last
  // column's block (for odd sizes that is beyond 1.5 x n).
  std::size_t needed = n + n / 2;
  // For 640 x 480 this equals the plain 1.5 x n, 460800. For 3 x 3 the plain figure is 13, but the
  // last pixel's pair ends at 9 + 2 + 3 + 2 = 16. The test for n > 0 keeps w - 1 and h - 1 from
  // wrapping around at zero.
  if (n > 0) needed = std::max(needed, n + ((w - 1) & ~std::size_t{1}) + w * ((h - 1) / 2) + 2);
  if (yuvFrame.size() < needed)
    throw std::out_of_range("ConvertYUV2RGB: the NV21 frame has " + std::to_string(yuvFrame.size()) +
                            " bytes, " + std::to_string(needed) + " needed");
  if (rgbFrame.size() < 3 * n)
    throw std::out_of_range("ConvertYUV2RGB: the RGB frame has " + std::to_string(rgbFrame.size()) +
                            " bytes, " + std::to_string(3 * n) + " needed");

  const std::uint8_t* luma = yuvFrame.data();
  const std::uint8_t* chroma = yuvFrame.data() + n;
  std::uint8_t* red = rgbFrame.data();
  std::uint8_t* green = red + n;
  std::uint8_t* blue = green + n;
  for (std::size_t i = 0; i < h; ++i) {
    for (std::size_t j = 0; j < w; ++j) {
      const std::size_t p = i * w + j;
      const double y = luma[p];
      // Clearing the lowest bit of the column and halving the row sends all four pixels of a block
      // to one V, U pair. At width 640, row 3, column 5 gives 4 + 640 = 644: V at 644, U at 645,
      // the same as for row 2, column 4.
      const std::size_t k = (j & ~std::size_t{1}) + w * (i / 2);
      const double v = static_cast<double>(chroma[k]) - 128.0;
      const double u = static_cast<double>(chroma[k + 1]) - 128.0;
      // With y = 100, V = 178 and U = 108, v is 50 and u is -20: red 170.1, green 71.18 and blue
      // 64.56 are stored as 170, 71 and 64. With both chroma bytes at 128 all three equal y, a
      // pure grey.
      red[p] = ClampToByte(y + 1.402 * v);
      green[p] = ClampToByte(y - 0.34413 * u - 0.71414 * v);
      blue[p] = ClampToByte(y + 1.772 * u);
    }
  }
}

std::vector<std::uint8_t> YUV2RGBConvertor::EncodeBMP(std::span<const std::uint8_t> rgbFrame, int width,
                                                      int height, int channels, bool grey) {
  CheckSize(width, height, "WriteBMP");
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t n = w * h;
  const std::size_t rowSize = BmpRowSize(width);
  const std::size_t imageSize = rowSize * h;
  // The header size is taken off the limit instead of added to imageSize, so the comparison itself
  // cannot overflow. Passing it makes the 32-bit casts in the header below lossless.
  if (imageSize > std::numeric_limits<std::uint32_t>::max() - kBmpHeaderSize)
    throw std::invalid_argument("WriteBMP: a " + std::to_string(width) + " x " + std::to_string(height) +
                                " picture does not fit a BMP file");
  // Other channel counts need 0 bytes, so even an empty frame passes for them.
  const std::size_t needed = channels == 3 ? 3 * n : channels == 1 ? n : 0;
  if (rgbFrame.size() < needed)
    throw std::out_of_range("WriteBMP: the " + std::to_string(channels) + "-channel frame has " +
                            std::to_string(rgbFrame.size()) + " bytes, " + std::to_string(needed) +
                            " needed");

  // The zero fill is relied on later: row padding, the unset header fields and the rows of an
  // unsupported channel count are never written explicitly.
  std::vector<std::uint8_t> out(kBmpHeaderSize + imageSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLe32(out, 2, static_cast<std::uint32_t>(kBmpHeaderSize + imageSize));  // file size
  PutLe32(out, 6, 0);                                                       // reserved
  PutLe32(out, 10, static_cast<std::uint32_t>(kBmpHeaderSize));             // pixel offset
  PutLe32(out, 14, 40);                                                     // info header size
  PutLe32(out, 18, static_cast<std::uint32_t>(width));
  PutLe32(out, 22, static_cast<std::uint32_t>(height));  // positive: rows bottom-up
  PutLe16(out, 26, 1);                                   // planes
  PutLe16(out, 28, 24);                                  // bits per pixel
  PutLe32(out, 30, 0);                                   // no compression
  PutLe32(out, 34, static_cast<std::uint32_t>(imageSize));
  // 38..53: resolutions and palette counts stay 0.

  // Any other channel count has no pixel layout: the rows stay 0.
  if (channels != 1 && channels != 3) return out;
  const std::uint8_t* red = rgbFrame.data();
  const std::uint8_t* green = red + n;
  const std::uint8_t* blue = green + n;
  for (std::size_t row = 0; row < h; ++row) {
    // The file's first row is the bottom of the picture: the last source row.
    const std::size_t sourceRow = h - 1 - row;
    // Steps by the padded row size, not 3 x w. At width 5, row 1 starts at 54 + 16 = 70, leaving
    // one zero byte after the 15 pixel bytes of row 0.
    std::uint8_t* dst = out.data() + kBmpHeaderSize + row * rowSize;
    for (std::size_t j = 0; j < w; ++j) {
      const std::size_t p = sourceRow * w + j;
      if (channels == 3) {
        dst[3 * j] = blue[p];
        dst[3 * j + 1] = green[p];
        dst[3 * j + 2] = red[p];
      } else {
        const std::uint8_t value = rgbFrame[p];
        // The first byte is blue, so without `grey` the plane drives blue alone while green and
        // red stay full: 255 shows as white and 0 as yellow.
        dst[3 * j] = value;
        dst[3 * j + 1] = grey ? value : 255;
        dst[3 * j + 2] = grey ? value : 255;
      }
    }
  }
  return out;
}

namespace {

// Turns the file layer's false result into an exception. Its argument is already fully encoded, so
// an encoding error is raised before the target path is touched.
void WriteFile(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) {
  std::string error;
  if (!platform::io::Files::WriteAtomically(path, bytes, &error))
    throw std::runtime_error("WriteBMP: cannot write " + path.string() + ": " + error);
}

}  // namespace

void YUV2RGBConvertor::WriteBMP(std::span<const std::uint8_t> rgbFrame, int width, int height, int channels,
                                const std::filesystem::path& path) {
  WriteFile(EncodeBMP(rgbFrame, width, height, channels), path);
}

// `grey` has no effect on 3 channels, where the output matches WriteBMP.
void YUV2RGBConvertor::WriteBMP_Test(std::span<const std::uint8_t> rgbFrame, int width, int height,
                                     int channels, const std::filesystem::path& path) {
  WriteFile(EncodeBMP(rgbFrame, width, height, channels, true), path);
}

// The file carries no size of its own, so its bytes are taken as 640 x 480 whatever they hold:
// 460800 are needed and extra ones at the end are ignored.
void YUV2RGBConvertor::TestConvertYUV2RGB(const std::filesystem::path& yuvPath,
                                          const std::filesystem::path& bmpPath) {
  VireLog::Log("Hello");
  const std::optional<std::vector<std::uint8_t>> yuv = platform::io::Files::ReadBytes(yuvPath);
  if (!yuv) throw std::runtime_error("TestConvertYUV2RGB: cannot read " + yuvPath.string());
  VireLog::Log("YUV Loading:" + std::to_string(yuv->size()));
  VireLog::Log("Convert YUV to RGB");
  // Sized to exactly the 921600 bytes ConvertYUV2RGB asks for; the cast makes the multiplication
  // run in std::size_t.
  std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(kTestWidth) * kTestHeight);
  ConvertYUV2RGB(*yuv, rgb, kTestWidth, kTestHeight);
  VireLog::Log("Write RGB into BMP File");
  WriteBMP(rgb, kTestWidth, kTestHeight, 3, bmpPath);
  VireLog::Log("Byebye");
}
