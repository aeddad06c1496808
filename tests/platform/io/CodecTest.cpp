// Image codecs (JPEG, PNG, NV21 to JPEG), MD5 and Base64.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/io/Base64.h"
#include "platform/io/JpegCodec.h"
#include "platform/io/Md5.h"
#include "platform/io/PngCodec.h"
#include "tests/platform/io/ClaimedPictureSize.h"

namespace platform::io {
namespace {

ImageBuffer Gradient(int width, int height, int channels) {
  ImageBuffer image{width, height, channels, {}};
  image.pixels.resize(image.rowBytes() * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      for (int c = 0; c < channels; ++c)
        p[c] = static_cast<std::uint8_t>((x * 3 + y * 5 + c * 60) & 0xFF);
    }
  }
  return image;
}

double MeanAbsoluteError(const ImageBuffer& a, const ImageBuffer& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / static_cast<double>(a.pixels.size());
}

TEST(PngCodec, RoundTripIsLossless) {
  for (int channels : {1, 3, 4}) {
    ImageBuffer image = Gradient(37, 21, channels);
    auto png = PngCodec::Encode(image);
    ASSERT_TRUE(png) << channels;
    auto back = PngCodec::Decode(*png, channels);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 21);
    EXPECT_EQ(back->pixels, image.pixels)
        << "PNG decodes exactly what it encoded (" << channels << " channels)";
  }
  auto rgb = PngCodec::Decode(*PngCodec::Encode(Gradient(4, 4, 3)), 4);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->pixels[3], 255) << "missing alpha decodes as opaque";
}

TEST(PngCodec, RefusesBytesThatAreNoPng) {
  std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(PngCodec::Decode(junk));
  auto png = *PngCodec::Encode(Gradient(8, 8, 4));
  png.resize(png.size() / 2);
  EXPECT_FALSE(PngCodec::Decode(png)) << "a truncated PNG is refused";
  EXPECT_FALSE(PngCodec::Encode(ImageBuffer{4, 4, 3, {}})) << "pixels must match the size";
}

TEST(ImageCodecs, PicturesClaimingMoreThanTheLargestTextureAreRefusedBeforeTheirPixelsAreSized) {
  // The header's size would size the pixel buffer: a few bytes claiming 60000 x 60000 asked for 14 GB.
  const auto claiming = tests::ClaimedPictureSize;
  const auto png = *PngCodec::Encode(Gradient(4, 4, 4));
  const auto jpeg = *JpegCodec::Encode(Gradient(4, 4, 3));
  EXPECT_FALSE(PngCodec::Decode(claiming(png, true, 60000, 60000)));
  EXPECT_FALSE(PngCodec::Decode(claiming(png, true, 16385, 1)));
  EXPECT_FALSE(JpegCodec::Decode(claiming(jpeg, false, 65000, 65000)));
  EXPECT_FALSE(JpegCodec::Decode(claiming(jpeg, false, 4, 16385)));
  EXPECT_TRUE(PngCodec::Decode(claiming(png, true, 4, 4))) << "the untouched size still decodes";
  EXPECT_TRUE(PngCodec::Decode(*PngCodec::Encode(Gradient(16384, 1, 4)))) << "the largest side decodes";
}

TEST(JpegCodec, RoundTripWithinTolerance) {
  // A smooth picture (JPEG's loss is tied to sharp edges, which the PNG gradient has where it wraps).
  ImageBuffer image{64, 48, 3, std::vector<std::uint8_t>(64 * 48 * 3)};
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      for (int c = 0; c < 3; ++c)
        image.pixels[(y * 64 + x) * 3 + c] = static_cast<std::uint8_t>(x * 2 + y + c * 20);
    }
  }
  auto jpeg = JpegCodec::Encode(image, 95);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(JpegCodec::ReadSize(*jpeg), (std::pair{64, 48}));
  auto back = JpegCodec::Decode(*jpeg, 3);
  ASSERT_TRUE(back);
  EXPECT_LT(MeanAbsoluteError(image, *back), 3.0) << "JPEG keeps the picture within its loss";
  auto rgba = JpegCodec::Decode(*jpeg, 4);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->pixels[3], 255);
  EXPECT_FALSE(JpegCodec::Decode(std::vector<std::uint8_t>{0xFF, 0xD8, 0x00}));
}

// An NV21 frame of four flat colour blocks; after JPEG and decoding each block keeps its colour.
TEST(JpegCodec, Nv21ColoursSurvive) {
  constexpr int kWidth = 64, kHeight = 32;
  struct Yuv {
    std::uint8_t y, u, v;
  };
  // BT.601 full-range values of red, green, blue and grey.
  const Yuv blocks[4] = {{76, 85, 255}, {150, 44, 21}, {29, 255, 107}, {128, 128, 128}};
  const int expected[4][3] = {{254, 0, 0}, {0, 255, 1}, {0, 0, 254}, {128, 128, 128}};
  std::vector<std::uint8_t> y(kWidth * kHeight), vu(kWidth * kHeight / 2);
  auto blockOf = [](int x, int row) { return (x >= kWidth / 2 ? 1 : 0) + (row >= kHeight / 2 ? 2 : 0); };
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x)
      y[row * kWidth + x] = blocks[blockOf(x, row)].y;
  }
  for (int row = 0; row < kHeight / 2; ++row) {
    for (int x = 0; x < kWidth / 2; ++x) {
      const Yuv& b = blocks[blockOf(2 * x, 2 * row)];
      vu[row * kWidth + 2 * x] = b.v;
      vu[row * kWidth + 2 * x + 1] = b.u;
    }
  }
  auto jpeg = JpegCodec::EncodeNv21(Nv21Frame{y.data(), vu.data(), kWidth, kHeight, 0, 0}, 90);
  ASSERT_TRUE(jpeg);
  auto rgb = JpegCodec::Decode(*jpeg, 3);
  ASSERT_TRUE(rgb);
  for (int block = 0; block < 4; ++block) {
    int cx = (block & 1) ? kWidth * 3 / 4 : kWidth / 4;
    int cy = (block & 2) ? kHeight * 3 / 4 : kHeight / 4;
    const std::uint8_t* p = &rgb->pixels[(static_cast<std::size_t>(cy) * kWidth + cx) * 3];
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(p[c], expected[block][c], 12)
          << "block " << block << " channel " << c << ": NV21 colours survive JPEG (V first, then U)";
    }
  }
  EXPECT_FALSE(JpegCodec::EncodeNv21(Nv21Frame{y.data(), vu.data(), kWidth, kHeight, kWidth - 1, 0}))
      << "a stride below the width is refused";
}

// Odd sizes have chroma planes of ceil(w/2) x ceil(h/2) and a luma plane the encoder reads padded to even
// sizes. The planes here are allocated to exactly the bytes a frame of that size and stride holds (no slack
// after the last row), so an encoder that reads past them fails under the address sanitizer.
TEST(JpegCodec, Nv21OddSizeAndStrides) {
  struct Case {
    int width, height, yStride, vuStride;
  };
  const Case cases[] = {
      {33, 17, 40, 40},  // odd both ways, padded rows
      {33, 17, 0, 0},    // odd both ways, tight rows
      {32, 17, 0, 0},    // odd height only
      {33, 16, 0, 36},   // odd width only
      {1, 1, 0, 0},      // the smallest frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " strides " +
                 std::to_string(c.yStride) + "/" + std::to_string(c.vuStride));
    const int chromaWidth = (c.width + 1) / 2, chromaHeight = (c.height + 1) / 2;
    const int yStride = c.yStride ? c.yStride : c.width;
    const int vuStride = c.vuStride ? c.vuStride : 2 * chromaWidth;
    // Grey luma 100 on the left half, 200 on the right; chroma of a blue-ish tint (U high, V low).
    std::vector<std::uint8_t> y(static_cast<std::size_t>(yStride) * (c.height - 1) + c.width, 0);
    std::vector<std::uint8_t> vu(static_cast<std::size_t>(vuStride) * (chromaHeight - 1) + 2 * chromaWidth,
                                 0);
    for (int row = 0; row < c.height; ++row) {
      for (int x = 0; x < c.width; ++x)
        y[static_cast<std::size_t>(row) * yStride + x] = x < c.width / 2 ? 100 : 200;
    }
    for (int row = 0; row < chromaHeight; ++row) {
      for (int x = 0; x < chromaWidth; ++x) {
        vu[static_cast<std::size_t>(row) * vuStride + 2 * x] = 110;      // V
        vu[static_cast<std::size_t>(row) * vuStride + 2 * x + 1] = 150;  // U
      }
    }
    auto jpeg =
        JpegCodec::EncodeNv21(Nv21Frame{y.data(), vu.data(), c.width, c.height, c.yStride, c.vuStride}, 95);
    ASSERT_TRUE(jpeg) << "an odd-sized NV21 frame encodes";
    EXPECT_EQ(JpegCodec::ReadSize(*jpeg), (std::pair{c.width, c.height}));
    auto back = JpegCodec::Decode(*jpeg, 1);
    ASSERT_TRUE(back);
    // The last row and column (the ones padding touches) keep the frame's own luma.
    const int last = c.width - 1;
    const std::uint8_t corner = back->pixels[static_cast<std::size_t>(c.height - 1) * c.width + last];
    EXPECT_NEAR(corner, y[static_cast<std::size_t>(c.height - 1) * yStride + last], 12)
        << "the bottom-right sample keeps its value";
    auto rgb = JpegCodec::Decode(*jpeg, 3);
    ASSERT_TRUE(rgb);
    const std::uint8_t* p = &rgb->pixels[(static_cast<std::size_t>(c.height - 1) * c.width + last) * 3];
    EXPECT_GT(p[2], p[0]) << "the chroma of the last row and column is the frame's (blue above red)";
  }
}

// The encoder's output buffer is kept per thread: a smaller picture after a larger one must come out as it
// does on a thread that never encoded anything, and the larger one again unchanged.
TEST(JpegCodec, Nv21EncodingsOnOneThreadDoNotCarryEachOthersBytes) {
  auto frame = [](int width, int height, unsigned seed) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3 / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      bytes[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
  };
  auto encode = [](const std::vector<std::uint8_t>& bytes, int width, int height) {
    const std::uint8_t* y = bytes.data();
    const std::uint8_t* vu = y + static_cast<std::size_t>(width) * height;
    auto jpeg = JpegCodec::EncodeNv21(Nv21Frame{y, vu, width, height, 0, 0}, 90);
    EXPECT_TRUE(jpeg) << "an NV21 frame encodes";
    return jpeg.value_or(std::vector<std::uint8_t>{});
  };
  const std::vector<std::uint8_t> large = frame(640, 480, 1);  // noise: a JPEG of hundreds of KB
  const std::vector<std::uint8_t> small = frame(64, 48, 2);
  std::vector<std::uint8_t> smallFresh, largeFresh;
  std::thread([&] { smallFresh = encode(small, 64, 48); }).join();
  std::thread([&] { largeFresh = encode(large, 640, 480); }).join();

  EXPECT_EQ(encode(large, 640, 480), largeFresh);
  EXPECT_EQ(encode(small, 64, 48), smallFresh)
      << "a smaller JPEG after a larger one holds only its own bytes";
  EXPECT_EQ(encode(large, 640, 480), largeFresh) << "a larger JPEG after a smaller one is whole";
  ASSERT_GE(smallFresh.size(), 4u);
  EXPECT_EQ(smallFresh[smallFresh.size() - 2], 0xFF);
  EXPECT_EQ(smallFresh.back(), 0xD9) << "the JPEG ends with its end marker";
}

TEST(Md5, CacheKeyExamples) {
  EXPECT_EQ(Md5::Hex(Md5::Of("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5::Hex(Md5::Of("abc"), 4, 8), "3cd24fb0d6963f7d") << "bytes 4..11 of the digest as hex";
  EXPECT_EQ(Md5::Hex(Md5::Of(""), 4, 8), "8f00b204e9800998");
  EXPECT_EQ(Md5::Hex(Md5::Of("abc"), 14, 8), "7f72") << "a slice past the end is clamped";
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Base64::Encode(std::string_view(plain)), encoded);
    auto back = Base64::Decode(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), plain);
  }
}

TEST(Base64, LongInputHasNoLineBreaksAndRoundTrips) {
  std::vector<std::uint8_t> bytes(100000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::string text = Base64::Encode(bytes);
  EXPECT_EQ(text.find('\n'), std::string::npos) << "no line breaks";
  EXPECT_EQ(text.size(), 4 * ((bytes.size() + 2) / 3));
  EXPECT_EQ(Base64::Decode(text), bytes);
}

TEST(Base64, AppendingKeepsWhatTheTextHeldAndEncodingReplacesAStaleLongerText) {
  const std::vector<std::uint8_t> bytes = {'f', 'o', 'o', 'b'};
  std::string text = "{\"image\":\"";
  text.reserve(64);
  Base64::AppendTo(bytes, text);
  EXPECT_EQ(text, "{\"image\":\"Zm9vYg==") << "appending writes after the text held, which stays";
  EXPECT_EQ(Base64::EncodedSize(bytes.size()), 8u);

  std::string reused(40, 'x');
  Base64::EncodeTo(bytes, reused);
  EXPECT_EQ(reused, "Zm9vYg==") << "encoding into a used text leaves nothing of its old content";
}

TEST(Base64, RefusesMalformedText) {
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm9*", "=Zm9", "Zg==Zg=="}) {
    EXPECT_FALSE(Base64::Decode(bad)) << "\"" << bad << "\" is not padded Base64";
  }
}

}  // namespace
}  // namespace platform::io
