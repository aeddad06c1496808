// The NV21-to-planar-RGB convertor and its BMP writer: colour values (neutral, clamped, truncated), which
// chroma pair each pixel reads, the planar layout, short buffers refused before anything is written, the BMP
// header and row padding for widths 1, 3 and 4, rows stored bottom-up, file errors, and the test routine's
// steps and log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/VireLog.h"
#include "platform/engine/EngineLog.h"
#include "platform/io/Files.h"
#include "session/YUV2RGBConvertor.h"

namespace session_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The channels are ints, not bytes, so a mismatch prints as numbers, and the defaulted comparison
// lets one EXPECT_EQ check a whole pixel.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this through the namespace of Rgb, so it has to stay beside the struct; without
// it a failing pixel would print as raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixel at `p` of a planar RGB frame of n pixels.
Rgb PixelAt(const Bytes& rgb, std::size_t n, std::size_t p) {
  // Each plane is n bytes long, one after the other: pixel 1 of a 4-pixel frame is read from bytes
  // 1, 5 and 9. Nothing checks the index, so the buffer must hold 3 x n bytes.
  return {rgb[p], rgb[n + p], rgb[2 * n + p]};
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  // Each byte is widened before its shift; left as an int, a top byte of 128 or more would be
  // shifted into the sign bit. The caller must know that at + 3 lies inside the buffer.
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Le16(const Bytes& b, std::size_t at) {
  // The bytes promote to int, so the shift by 8 loses nothing and the cast only narrows the result
  // back.
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(YUV2RGBConvertorTest, ConvertsNv21ValuesWithTruncationAndClamping) {
  struct Case {
    const char* name;
    std::uint8_t y, u, v;
    Rgb expected;
  };
  // Bright red has V - 128 = 127: R = 255 + 1.402 x 127 = 433, clamped to 255, and G = 255 -
  // 0.71414 x 127 = 164.3, cut to 164. Black with low chroma has both offsets at -128, so G rises
  // to 135.46 while R and B fall below 0. Blue chroma tells cutting from rounding: B = 60 + 1.772
  // x 72 = 187.58 must give 187.
  const Case cases[] = {
      {"neutral grey", 128, 128, 128, {128, 128, 128}},
      {"bright red chroma clamps R", 255, 128, 255, {255, 164, 255}},
      {"black with low chroma clamps below 0", 0, 0, 0, {0, 135, 0}},
      {"small offsets truncate toward zero", 100, 128, 129, {101, 99, 100}},
      {"blue chroma", 60, 200, 128, {60, 35, 187}},
      {"white stays white", 255, 128, 128, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    // A 2 x 2 frame: four equal luma bytes and one V, U pair.
    const Bytes yuv = {c.y, c.y, c.y, c.y, c.v, c.u};
    // The fill value 0xEE is 238, which no case expects, so a byte the convertor leaves unwritten
    // shows up as a mismatch.
    Bytes rgb(12, 0xEE);
    YUV2RGBConvertor::ConvertYUV2RGB(yuv, rgb, 2, 2);
    for (std::size_t p = 0; p < 4; ++p) {
      EXPECT_EQ(PixelAt(rgb, 4, p), c.expected) << c.name << ", pixel " << p;
    }
  }
}

TEST(YUV2RGBConvertorTest, EachPixelReadsTheChromaOfItsBlockIntoPlanarOutput) {
  // 4 x 4: luma = 10 x pixel index; each 2 x 2 block its own V, U pair (V first).
  const int w = 4, h = 4;
  // 16 luma bytes, then 8 chroma bytes: one V, U pair for each of the four blocks.
  Bytes yuv(24);
  for (int p = 0; p < 16; ++p)
    yuv[p] = static_cast<std::uint8_t>(10 * p);
  // Each block moves a single chroma value in a single direction (V up, U up, V down, U down), so
  // a pixel reading a neighbour's pair, or U and V swapped, gives a different colour.
  const std::uint8_t v[4] = {138, 128, 118, 128}, u[4] = {128, 148, 128, 108};  // blocks TL, TR, BL, BR
  for (int b = 0; b < 4; ++b) {
    // A chroma row is as wide as a luma row, 4 bytes, so pairs 0 and 1 serve the upper two pixel
    // rows and pairs 2 and 3 the lower two.
    yuv[16 + 2 * b] = v[b];
    yuv[16 + 2 * b + 1] = u[b];
  }
  Bytes rgb(48);
  YUV2RGBConvertor::ConvertYUV2RGB(yuv, rgb, w, h);
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      // Integer division maps a pixel to its block: row 2, column 3 is pixel 11 and block 1 x 2 +
      // 1 = 3, the bottom right one.
      const int p = i * w + j, block = (i / 2) * 2 + j / 2;
      const double y = 10 * p, vv = v[block] - 128.0, uu = u[block] - 128.0;
      // The cast drops the fraction towards zero before the clamp. Pixel 0 has Y = 0 and V - 128 =
      // 10, so R = 14.02 becomes 14 and G = -7.14 becomes -7 and then 0.
      auto clampByte = [](double x) { return std::clamp(static_cast<int>(x), 0, 255); };
      const Rgb expected{clampByte(y + 1.402 * vv), clampByte(y - 0.34413 * uu - 0.71414 * vv),
                         clampByte(y + 1.772 * uu)};
      EXPECT_EQ(PixelAt(rgb, 16, p), expected)
          << "pixel (" << i << ", " << j
          << ") uses the V, U pair of its 2 x 2 block; R, G, B planes in order";
    }
  }
}

TEST(YUV2RGBConvertorTest, ShortBuffersAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    int width, height;
    std::size_t yuvSize, rgbSize;
    bool accepted;
  };
  // A 4 x 2 frame needs 8 luma + 4 chroma bytes and 3 x 8 output bytes. At 3 x 2 the usual 1.5 x n
  // gives 9 bytes, but column 2 reads its pair at bytes 8 and 9, so 10 are needed.
  const Case cases[] = {
      {"exact sizes", 4, 2, 12, 24, true},
      {"NV21 one byte short", 4, 2, 11, 24, false},
      {"NV21 without chroma", 4, 2, 8, 24, false},
      {"RGB one byte short", 4, 2, 12, 23, false},
      {"empty frame", 0, 0, 0, 0, true},
      // An odd width reads the chroma pair at the last column's block: 6 luma + 4 chroma bytes.
      {"odd width, 1.5 x n bytes", 3, 2, 9, 18, false},
      {"odd width, every chroma pair read", 3, 2, 10, 18, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes yuv(c.yuvSize, 128);
    Bytes rgb(c.rgbSize, 0xEE);
    if (c.accepted) {
      EXPECT_NO_THROW(YUV2RGBConvertor::ConvertYUV2RGB(yuv, rgb, c.width, c.height));
      for (std::uint8_t b : rgb)
        EXPECT_EQ(b, 128) << "a neutral frame converts to grey";
    } else {
      EXPECT_THROW(YUV2RGBConvertor::ConvertYUV2RGB(yuv, rgb, c.width, c.height), std::out_of_range)
          << "a short buffer is an index error";
      // The fill pattern must survive in full, which holds only if both sizes are checked before
      // the first pixel is stored.
      EXPECT_EQ(rgb, Bytes(c.rgbSize, 0xEE)) << "nothing is written when a buffer is short";
    }
  }
  Bytes rgb(3);
  // Neither invalid_argument nor out_of_range derives from the other, so this also proves that a
  // negative size is told apart from a short buffer.
  EXPECT_THROW(YUV2RGBConvertor::ConvertYUV2RGB(Bytes(3), rgb, -1, 2), std::invalid_argument)
      << "a negative size is refused";
}

// Gives each test an empty folder of its own and removes it afterwards, so a test may assert that
// a file does not exist.
class BmpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the folders of different tests apart. The seed can repeat between
    // runs, so leftovers of an earlier run are deleted before the folder is created.
    dir_ = std::filesystem::temp_directory_path() /
           ("vessa_bmp_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A planar frame whose pixel p has R = p, G = 100 + p, B = 200 + p.
  static Bytes Planar(int w, int h) {
    // The width is widened before the multiplication. The offsets 0, 100 and 200 keep the channels
    // distinct up to 56 pixels, after which 200 + p would wrap; the largest frame used here has
    // 10.
    const std::size_t n = std::size_t(w) * h;
    Bytes rgb(3 * n);
    for (std::size_t p = 0; p < n; ++p) {
      rgb[p] = static_cast<std::uint8_t>(p);
      rgb[n + p] = static_cast<std::uint8_t>(100 + p);
      rgb[2 * n + p] = static_cast<std::uint8_t>(200 + p);
    }
    return rgb;
  }

  std::filesystem::path dir_;
};

TEST_F(BmpTest, HeaderAndRowPaddingForEachWidth) {
  struct Case {
    int width, height;
    std::size_t rowSize;
  };
  // Rows of 3, 9, 12, 6 and 15 bytes are raised to the next multiple of 4, which covers every
  // possible padding: 1, 3, 0, 2 and 1 bytes.
  const Case cases[] = {{1, 3, 4}, {3, 2, 12}, {4, 2, 12}, {2, 1, 8}, {5, 2, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + ", height " + std::to_string(c.height));
    const std::filesystem::path path = dir_ / ("w" + std::to_string(c.width) + ".bmp");
    YUV2RGBConvertor::WriteBMP(Planar(c.width, c.height), c.width, c.height, 3, path);
    const std::optional<Bytes> file = platform::io::Files::ReadBytes(path);
    ASSERT_TRUE(file.has_value()) << "the BMP file is written";
    const Bytes& b = *file;
    const std::size_t imageSize = c.rowSize * c.height;
    // This has to be an ASSERT: the header and pixel reads below index the vector without a bounds
    // check.
    ASSERT_EQ(b.size(), 54 + imageSize) << "54-byte header, then height rows of 3 x width raised to 4";
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 54 + imageSize) << "file size field";
    EXPECT_EQ(Le32(b, 6), 0u) << "reserved";
    EXPECT_EQ(Le32(b, 10), 54u) << "pixel offset";
    EXPECT_EQ(Le32(b, 14), 40u) << "info header size";
    EXPECT_EQ(Le32(b, 18), std::uint32_t(c.width));
    EXPECT_EQ(Le32(b, 22), std::uint32_t(c.height)) << "positive height: rows bottom-up";
    EXPECT_EQ(Le16(b, 26), 1) << "planes";
    EXPECT_EQ(Le16(b, 28), 24) << "bits per pixel";
    EXPECT_EQ(Le32(b, 30), 0u) << "no compression";
    EXPECT_EQ(Le32(b, 34), imageSize) << "image size = height x row size";
    for (std::size_t at = 38; at < 54; at += 4)
      EXPECT_EQ(Le32(b, at), 0u) << "trailing header field " << at;

    const std::size_t n = std::size_t(c.width) * c.height;
    for (int row = 0; row < c.height; ++row) {
      const int sourceRow = c.height - 1 - row;  // the first stored row is the bottom of the picture
      // For width 3 and height 2, stored row 1 starts at 54 + 12 = 66 and holds image row 0, so
      // its first bytes are 200, 100 and 0.
      const std::size_t base = 54 + row * c.rowSize;
      for (int j = 0; j < c.width; ++j) {
        const std::size_t p = std::size_t(sourceRow) * c.width + j;
        EXPECT_EQ(b[base + 3 * j], std::uint8_t(200 + p))
            << "B first, stored row " << row << ", column " << j;
        EXPECT_EQ(b[base + 3 * j + 1], std::uint8_t(100 + p)) << "then G";
        EXPECT_EQ(b[base + 3 * j + 2], std::uint8_t(p)) << "then R";
      }
      for (std::size_t pad = 3 * c.width; pad < c.rowSize; ++pad)
        EXPECT_EQ(b[base + pad], 0) << "row padding is 0, stored row " << row;
    }
    (void)n;
  }
}

// The pixel bytes of the file, byte for byte, for widths 1 and 3 (rows of 3 and 9 bytes padded to 4 and 12),
// 1 and 3 channels, through both writers; a channel count without a layout leaves every pixel byte 0.
TEST_F(BmpTest, PixelBytesForWidthsOneAndThreeAndOneAndThreeChannels) {
  // Two rows; planar 3-channel input R = 10 + p, G = 40 + p, B = 70 + p; 1-channel input 100 + p.
  const auto planar = [](int w) {
    const std::size_t n = std::size_t(w) * 2;
    Bytes rgb(3 * n);
    for (std::size_t p = 0; p < n; ++p) {
      rgb[p] = std::uint8_t(10 + p);
      rgb[n + p] = std::uint8_t(40 + p);
      rgb[2 * n + p] = std::uint8_t(70 + p);
    }
    return rgb;
  };
  // One byte per pixel and no planes, the input for the 1-channel cases.
  const auto plane = [](int w) {
    Bytes grey(std::size_t(w) * 2);
    for (std::size_t p = 0; p < grey.size(); ++p)
      grey[p] = std::uint8_t(100 + p);
    return grey;
  };
  struct Case {
    const char* name;
    int width, channels;
    bool test;  // WriteBMP_Test
    Bytes input;
    Bytes pixels;  // everything after the 54-byte header: the bottom row (image row 1) first
  };
  // Width 1 with 3 channels stores image row 1 first: p = 1 gives B 71, G 41, R 11 and one padding
  // byte. With 1 channel WriteBMP puts the grey value in the blue byte and 255 in the other two,
  // while WriteBMP_Test repeats it in all three. The cases with 2 and 4 channels pass no input at
  // all, so the writers must not read it for those counts.
  const Case cases[] = {
      {"width 1, 3 channels", 1, 3, false, planar(1), {71, 41, 11, 0, 70, 40, 10, 0}},
      {"width 1, 3 channels, test writer", 1, 3, true, planar(1), {71, 41, 11, 0, 70, 40, 10, 0}},
      {"width 3, 3 channels", 3, 3, false, planar(3), {73, 43, 13, 74, 44, 14, 75, 45, 15, 0, 0, 0,
                                                       70, 40, 10, 71, 41, 11, 72, 42, 12, 0, 0, 0}},
      {"width 1, 1 channel", 1, 1, false, plane(1), {101, 255, 255, 0, 100, 255, 255, 0}},
      {"width 1, 1 channel, test writer", 1, 1, true, plane(1), {101, 101, 101, 0, 100, 100, 100, 0}},
      {"width 3, 1 channel", 3, 1, false, plane(3), {103, 255, 255, 104, 255, 255, 105, 255, 255, 0, 0, 0,
                                                     100, 255, 255, 101, 255, 255, 102, 255, 255, 0, 0, 0}},
      {"width 3, 1 channel, test writer", 3, 1, true, plane(3), {103, 103, 103, 104, 104, 104, 105, 105,
                                                                 105, 0,   0,   0,   100, 100, 100, 101,
                                                                 101, 101, 102, 102, 102, 0,   0,   0}},
      {"width 3, 2 channels", 3, 2, false, Bytes{}, Bytes(24, 0)},
      {"width 1, 4 channels, test writer", 1, 4, true, Bytes{}, Bytes(8, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = dir_ / "channels.bmp";
    // Every case writes to the same path, so each write has to replace the previous picture whole.
    if (c.test)
      YUV2RGBConvertor::WriteBMP_Test(c.input, c.width, 2, c.channels, path);
    else
      YUV2RGBConvertor::WriteBMP(c.input, c.width, 2, c.channels, path);
    const std::optional<Bytes> file = platform::io::Files::ReadBytes(path);
    ASSERT_TRUE(file.has_value());
    // Stops the test before begin() + 54 could point past the end of a short file.
    ASSERT_EQ(file->size(), 54 + c.pixels.size());
    EXPECT_EQ(Le32(*file, 2), 54 + c.pixels.size()) << "file size";
    EXPECT_EQ(Le16(*file, 28), 24) << "always 24 bits a pixel";
    EXPECT_EQ(Bytes(file->begin() + 54, file->end()), c.pixels);
  }
  EXPECT_THROW(YUV2RGBConvertor::WriteBMP(Bytes(5), 3, 2, 1, dir_ / "short.bmp"), std::out_of_range)
      << "a 1-channel frame needs width x height bytes";
}

TEST_F(BmpTest, ErrorsPassToTheCallerAndLeaveNoFile) {
  const std::filesystem::path shortFrame = dir_ / "short.bmp";
  EXPECT_THROW(YUV2RGBConvertor::WriteBMP(Bytes(3 * 4 - 1), 2, 2, 3, shortFrame), std::out_of_range)
      << "a frame shorter than 3 x width x height is an index error";
  // The size check therefore has to run before the output file is created.
  EXPECT_FALSE(std::filesystem::exists(shortFrame)) << "no file for a refused frame";

  // The writer must not create the missing folder; it has to turn the failed write into an
  // exception.
  const std::filesystem::path noFolder = dir_ / "missing" / "x.bmp";
  EXPECT_THROW(YUV2RGBConvertor::WriteBMP(Planar(2, 2), 2, 2, 3, noFolder), std::runtime_error)
      << "a file that cannot be written is reported to the caller";

  // An existing file is replaced whole.
  const std::filesystem::path existing = dir_ / "existing.bmp";
  ASSERT_TRUE(platform::io::Files::WriteAtomically(existing, std::string_view("old content")));
  YUV2RGBConvertor::WriteBMP(Planar(1, 1), 1, 1, 3, existing);
  // 54 header bytes and one row of 4. Appending to the 11 old bytes would give 69.
  EXPECT_EQ(platform::io::Files::ReadBytes(existing)->size(), 58u);
}

// Adds a record of the engine's log lines to the temporary folder, so tests can check which steps
// ran and in what order.
class ConvertRoutineTest : public BmpTest {
 protected:
  void SetUp() override {
    BmpTest::SetUp();
    // The switch is static and outlives the test, which is why TearDown turns it off again.
    VireLog::m_UseLog = true;
    // The callback holds this fixture's address, so the id is kept for TearDown to unsubscribe
    // with. The mutex lets a line arrive from another thread while a test reads the list.
    logId_ = platform::engine::EngineLog::Global().Subscribe(
        [this](const std::string& m, const std::string&, platform::engine::LogType) {
          std::lock_guard lock(mutex_);
          lines_.push_back(m);
        });
  }
  void TearDown() override {
    platform::engine::EngineLog::Global().Unsubscribe(logId_);
    VireLog::m_UseLog = false;
    BmpTest::TearDown();
  }
  std::vector<std::string> Lines() {
    // Returns a copy made under the lock, so callers can compare it without holding the mutex.
    std::lock_guard lock(mutex_);
    return lines_;
  }

  int logId_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(ConvertRoutineTest, ConvertsAVgaFrameFileIntoABmpFile) {
  const std::size_t n = 640 * 480;
  // 307200 luma and 153600 chroma bytes make 460800, the number the loading step logs below. All
  // of them are neutral at first, so the frame is plain grey.
  Bytes yuv(n + n / 2, 128);
  yuv[0] = 255;  // top-left pixel white: it ends up in the last stored row
  const std::filesystem::path yuvPath = dir_ / "frame.yuv", bmpPath = dir_ / "frame.bmp";
  ASSERT_TRUE(platform::io::Files::WriteAtomically(yuvPath, yuv));

  YUV2RGBConvertor::TestConvertYUV2RGB(yuvPath, bmpPath);
  const std::vector<std::string> expected = {"Hello", "YUV Loading:460800", "Convert YUV to RGB",
                                             "Write RGB into BMP File", "Byebye"};
  EXPECT_EQ(Lines(), expected) << "each step is logged in order";
  const std::optional<Bytes> bmp = platform::io::Files::ReadBytes(bmpPath);
  ASSERT_TRUE(bmp.has_value());
  ASSERT_EQ(bmp->size(), 54u + 921600u) << "a 640 x 480 picture, rows of 1920 bytes without padding";
  // 479 rows of 1920 bytes come before the last stored one. Its first byte is the blue of the
  // top-left pixel: luma 255 with neutral chroma stays 255.
  const std::size_t topLeft = 54 + 479 * 1920;
  EXPECT_EQ((*bmp)[topLeft], 255) << "the frame's first row is the picture's top row, stored last";
  EXPECT_EQ((*bmp)[54], 128);
}

TEST_F(ConvertRoutineTest, ShortOrMissingFramesFail) {
  const std::filesystem::path shortPath = dir_ / "short.yuv", bmpPath = dir_ / "out.bmp";
  ASSERT_TRUE(platform::io::Files::WriteAtomically(shortPath, Bytes(1000, 128)));
  EXPECT_THROW(YUV2RGBConvertor::TestConvertYUV2RGB(shortPath, bmpPath), std::out_of_range)
      << "a file shorter than one 640 x 480 frame is an index error";
  EXPECT_FALSE(std::filesystem::exists(bmpPath)) << "no picture from a short frame";
  const std::vector<std::string> lines = Lines();
  // Guards the read of lines[1]. That line carries the real size of the short file, so the size is
  // logged before the conversion refuses it.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "YUV Loading:1000");

  EXPECT_THROW(YUV2RGBConvertor::TestConvertYUV2RGB(dir_ / "none.yuv", bmpPath), std::runtime_error)
      << "a missing file is reported";
}

}  // namespace
}  // namespace session_test
