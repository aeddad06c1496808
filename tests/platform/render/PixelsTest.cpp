// Pixel storage, format conversion and the PNG/JPEG codecs.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>

#include "platform/render/HalfFloat.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/PixelBuffer.h"

namespace platform::render {
namespace {

struct FormatCase {
  TextureFormat format;
  Rgba written;
  Rgba expected;
  float tolerance;
};

TEST(PixelBufferTest, EveryFormatStoresWhatItCanHold) {
  // Byte formats round to the nearest step: 0.5 * 255 = 127.5 becomes 128, and 0.25 * 255 = 63.75
  // becomes 64. Channels a format lacks read as 0 for colour and 1 for alpha. The last row covers
  // the limits of a byte: 2 clamps to 1, while -1 and NaN both become 0.
  const FormatCase cases[] = {
      {TextureFormat::RGBA32, {1.0f, 0.5f, 0.0f, 0.25f}, {1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}, 1e-6f},
      {TextureFormat::RGB24,
       {0.2f, 0.4f, 0.6f, 0.1f},
       {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f},
       1e-6f},
      {TextureFormat::R8, {0.5f, 0.9f, 0.9f, 0.9f}, {128 / 255.0f, 0.0f, 0.0f, 1.0f}, 1e-6f},
      {TextureFormat::RHalf, {-3.25f, 1.0f, 1.0f, 1.0f}, {-3.25f, 0.0f, 0.0f, 1.0f}, 0.0f},
      {TextureFormat::RGBAFloat, {12.5f, -1.0f, 0.3f, 2.0f}, {12.5f, -1.0f, 0.3f, 2.0f}, 0.0f},
      {TextureFormat::RFloat, {0.1234567f, 1.0f, 1.0f, 1.0f}, {0.1234567f, 0.0f, 0.0f, 1.0f}, 0.0f},
      {TextureFormat::RGBA32, {2.0f, -1.0f, NAN, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, 0.0f},
  };
  for (const auto& c : cases) {
    PixelBuffer buffer(3, 2, c.format);
    // Rows are packed without padding: three RGB24 pixels take 9 bytes a row, so the buffer holds
    // 18 bytes.
    EXPECT_EQ(buffer.byteSize(), 6 * BytesPerPixel(c.format));
    // (2, 1) is the last pixel, index 1 * 3 + 2 = 5, so a wrong row stride or pixel size would
    // show here.
    buffer.Write(2, 1, c.written);
    const Rgba read = buffer.Read(2, 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(read[i], c.expected[i], c.tolerance)
          << "format " << static_cast<int>(c.format) << " channel " << i
          << " must keep what the format holds";
    }
    // An untouched alpha reads 0 only where the format stores alpha; elsewhere Read fills in 1.
    EXPECT_EQ(buffer.Read(0, 0),
              (Rgba{0, 0, 0,
                    c.format == TextureFormat::RGBA32 || c.format == TextureFormat::RGBAFloat ? 0.0f : 1.0f}))
        << "other pixels stay zero";
  }
}

TEST(PixelBufferTest, OutOfRangeAccessIsSafe) {
  PixelBuffer buffer(2, 2, TextureFormat::RGBA32);
  // Each coordinate needs its own bounds check. By plain row arithmetic (2, 0) would be index 2,
  // which is pixel (0, 1) and inside the storage.
  buffer.Write(-1, 0, {1, 1, 1, 1});
  buffer.Write(2, 0, {1, 1, 1, 1});
  EXPECT_EQ(buffer.bytes(), std::vector<std::uint8_t>(16, 0)) << "writes outside the buffer must be ignored";
  // Only the corner pixel is red, so a red of 1 from Read(5, 9) shows that both coordinates were
  // clamped to (1, 1).
  buffer.Write(1, 1, {1, 0, 0, 1});
  EXPECT_EQ(buffer.Read(5, 9)[0], 1.0f) << "reads outside the buffer clamp to the edge";
  EXPECT_EQ(PixelBuffer().Read(0, 0), (Rgba{0, 0, 0, 0})) << "an empty buffer reads as clear";
  // 2 x 2 RGB24 pixels need 12 bytes; 11 is one short.
  EXPECT_THROW(PixelBuffer(2, 2, TextureFormat::RGB24, std::vector<std::uint8_t>(11)), std::invalid_argument)
      << "pixel data of the wrong size must be refused";
}

TEST(PixelBufferTest, HalfFloatConversionIsExactWhereBinary16Is) {
  // The edges of the half range: 65504 is the largest finite value, 0x0400 the smallest normal one
  // and 0x0001 the smallest subnormal one. 1e6 is too large and becomes infinity, 0x7C00.
  const std::pair<float, std::uint16_t> cases[] = {
      {0.0f, 0x0000},          {1.0f, 0x3C00}, {-2.0f, 0xC000}, {65504.0f, 0x7BFF}, {0.000061035156f, 0x0400},
      {5.9604645e-8f, 0x0001}, {1e6f, 0x7C00},
  };
  for (const auto& [value, bits] : cases) {
    EXPECT_EQ(FloatToHalf(value), bits) << value;
    // Infinity does not convert back to 1e6, so the overflow case is checked in one direction
    // only.
    if (bits != 0x7C00) {
      EXPECT_EQ(HalfToFloat(bits), value) << std::hex << bits;
    }
  }
  EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(NAN)))) << "NaN must stay NaN";
  // Halves just above 1 are 1/1024 apart, so 1 + 1/2048 lies exactly between 0x3C00 and 0x3C01,
  // and the even bit pattern wins.
  EXPECT_EQ(FloatToHalf(1.0f + 1.0f / 2048.0f), 0x3C00) << "ties round to even";
}

TEST(PixelBufferTest, CopyFromResamplesAndConverts) {
  PixelBuffer source(2, 1, TextureFormat::RGBA32);
  source.Write(0, 0, {0, 0, 0, 1});
  source.Write(1, 0, {1, 1, 1, 1});
  PixelBuffer same(2, 1, TextureFormat::RGBA32);
  same.CopyFrom(source);
  EXPECT_EQ(same, source) << "same size and format copies bytes";

  PixelBuffer wide(4, 1, TextureFormat::RGBAFloat);
  // Destination centre x samples the source at (x + 0.5) * 2 / 4 - 0.5. That gives -0.25, 0.25,
  // 0.75 and 1.25; the outer two clamp to the end pixels, the inner two mix black and white.
  wide.CopyFrom(source);
  EXPECT_FLOAT_EQ(wide.Read(0, 0)[0], 0.0f);
  EXPECT_FLOAT_EQ(wide.Read(3, 0)[0], 1.0f);
  EXPECT_NEAR(wide.Read(1, 0)[0], 0.25f, 1e-6f) << "bilinear between pixel centres";
  EXPECT_NEAR(wide.Read(2, 0)[0], 0.75f, 1e-6f);
}

// Red rises with x and green with y, so a flipped or shifted picture differs from the original.
// Alpha alternates between 0.5 and 1 from pixel to pixel.
PixelBuffer Gradient(int w, int h, TextureFormat format) {
  PixelBuffer b(w, h, format);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      b.Write(x, y, {x / float(w), y / float(h), 0.5f, (x + y) % 2 ? 1.0f : 0.5f});
  }
  return b;
}

TEST(ImageCodecTest, PngRoundTripIsLossless) {
  for (TextureFormat f : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
    // An RGB24 row of 17 pixels is 51 bytes, not a multiple of four, so padding added by a codec
    // would show up as shifted rows.
    const PixelBuffer original = Gradient(17, 9, f);
    const auto png = ImageCodec::EncodePng(original);
    ASSERT_FALSE(png.empty());
    auto decoded = ImageCodec::Decode(png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == original) << "PNG must keep every pixel (format " << int(f) << ")";
  }
  // One channel is written as grey and comes back as grey RGB.
  const PixelBuffer grey = Gradient(5, 3, TextureFormat::R8);
  auto decoded = ImageCodec::Decode(ImageCodec::EncodePng(grey));
  ASSERT_TRUE(decoded.has_value());
  // ASSERT rather than EXPECT, since the channel checks below rely on a decoded picture with three
  // stored colours.
  ASSERT_EQ(decoded->format(), TextureFormat::RGB24);
  for (int x = 0; x < 5; ++x) {
    const Rgba p = decoded->Read(x, 2);
    EXPECT_EQ(p[0], grey.Read(x, 2)[0]);
    EXPECT_EQ(p[1], p[0]) << "grey has equal channels";
  }
}

TEST(ImageCodecTest, EncodedPicturesAreTopRowFirst) {
  // Row 0 of a buffer is the bottom of the picture: it must be the last row of the PNG.
  PixelBuffer buffer(1, 2, TextureFormat::RGBA32);
  buffer.Write(0, 0, {1, 0, 0, 1});  // bottom: red
  buffer.Write(0, 1, {0, 0, 1, 1});  // top: blue
  // The PNG is read back with libpng itself, because a Decode that flipped rows the same wrong way
  // would hide the mistake.
  const auto png = ImageCodec::EncodePng(buffer);
  png_image image;
  // The simplified libpng API needs the struct zeroed and its version set before reading begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  // The output format is chosen between begin and finish: the header is parsed by then, and finish
  // converts the pixels to it.
  image.format = PNG_FORMAT_RGBA;
  std::uint8_t rows[8];
  // The positive stride of 4 bytes, one RGBA pixel, stores the top row first. So rows[2] is the
  // top pixel's blue and rows[4] the bottom pixel's red.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rows, 4, nullptr));
  EXPECT_EQ(rows[2], 255) << "the first PNG row is the picture's top (blue)";
  EXPECT_EQ(rows[4], 255) << "the last PNG row is the picture's bottom (red)";
}

TEST(ImageCodecTest, JpegRoundTripIsClose) {
  PixelBuffer original(32, 16, TextureFormat::RGB24);
  original.Fill({0.8f, 0.3f, 0.1f, 1.0f});
  // The colour edge at x = 16 falls on a JPEG block boundary, and the pixels sampled below lie
  // well away from it, so compression barely disturbs them.
  for (int x = 0; x < 16; ++x) {
    for (int y = 0; y < 16; ++y)
      original.Write(x, y, {0.1f, 0.2f, 0.9f, 1.0f});
  }
  const auto jpeg = ImageCodec::EncodeJpeg(original, 95);
  ASSERT_GE(jpeg.size(), 3u);
  EXPECT_EQ(jpeg[0], 0xFF);
  auto decoded = ImageCodec::Decode(jpeg);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->format(), TextureFormat::RGB24);
  EXPECT_NEAR(decoded->Read(4, 4)[2], 0.9f, 0.05f) << "left half (row 4, bottom part) stays blue";
  EXPECT_NEAR(decoded->Read(28, 8)[0], 0.8f, 0.05f) << "right half stays orange";
}

TEST(ImageCodecTest, GarbageIsNotAPicture) {
  // The last two inputs start with a genuine PNG signature and JPEG markers but break off, so
  // recognising the type is not enough: the decoder itself must report failure.
  const std::vector<std::uint8_t> cases[] = {
      {}, {1, 2, 3}, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_FALSE(ImageCodec::Decode(c).has_value()) << "size " << c.size();
  EXPECT_TRUE(ImageCodec::EncodePng(PixelBuffer()).empty());
}

}  // namespace
}  // namespace platform::render
