// YUV2RGBConvertor: a debug utility that turns one NV21 camera frame (the luma plane, then interleaved V, U
// at half resolution, row stride = width, first row at the top) into planar RGB (all R, then all G, then
// all B, top row first) and writes planar RGB, or one channel, as an uncompressed 24-bit BMP picture, plus
// a routine that converts a raw 640 x 480 NV21 file into a BMP file.
//
// Threads: any (no shared state); the test routine logs through the system's log facade.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

class YUV2RGBConvertor {
 public:
  // The frame size of the test routine.
  static constexpr int kTestWidth = 640;
  static constexpr int kTestHeight = 480;

  // NV21 to planar RGB. Per pixel: R = y + 1.402 v, G = y - 0.34413 u - 0.71414 v, B = y + 1.772 u, with u
  // and v the chroma of its 2 x 2 block less 128, each truncated toward zero and clamped to 0..255.
  // `yuvFrame` needs at least 1.5 x width x height bytes (more for odd sizes: every chroma pair a pixel
  // reads) and `rgbFrame` 3 x width x height; a shorter buffer raises std::out_of_range before anything is
  // written. A negative size raises std::invalid_argument.
  static void ConvertYUV2RGB(std::span<const std::uint8_t> yuvFrame, std::span<std::uint8_t> rgbFrame,
                             int width, int height);

  // The bytes of a 24-bit BMP file: the 54-byte header, then the rows bottom-up, each pixel 3 bytes, each
  // row padded with 0 to a multiple of 4 bytes. With 3 channels `rgbFrame` is planar RGB (as
  // ConvertYUV2RGB writes it) and a pixel is stored B, G, R; with 1 channel it is one plane of width x
  // height values, stored as (value, 255, 255), or with `grey` as the value three times; with any other
  // channel count every pixel byte stays 0 (the frame is not read). A frame shorter than channels x width x
  // height (1 or 3 channels) raises std::out_of_range; a negative size, or one whose file would not fit the
  // format's 32-bit sizes, raises std::invalid_argument.
  static std::vector<std::uint8_t> EncodeBMP(std::span<const std::uint8_t> rgbFrame, int width, int height,
                                             int channels, bool grey = false);
  // Writes EncodeBMP's bytes to `path` (replacing a file there only once all bytes are written). Raises the
  // errors of EncodeBMP, and std::runtime_error naming the path when the file cannot be written.
  static void WriteBMP(std::span<const std::uint8_t> rgbFrame, int width, int height, int channels,
                       const std::filesystem::path& path);
  // As WriteBMP, but a 1-channel frame is written as grey: the value three times.
  static void WriteBMP_Test(std::span<const std::uint8_t> rgbFrame, int width, int height, int channels,
                            const std::filesystem::path& path);

  // Reads the whole NV21 file at `yuvPath`, converts it as a 640 x 480 frame and writes the BMP file at
  // `bmpPath`, logging each step ("Hello", "YUV Loading:<bytes read>", "Convert YUV to RGB",
  // "Write RGB into BMP File", "Byebye"). An unreadable file raises std::runtime_error naming it; a short one
  // the std::out_of_range of ConvertYUV2RGB; file errors of WriteBMP pass.
  static void TestConvertYUV2RGB(const std::filesystem::path& yuvPath, const std::filesystem::path& bmpPath);

  // Bytes of one BMP row: 3 x width raised to the next multiple of 4.
  static std::size_t BmpRowSize(int width);
  static constexpr std::size_t kBmpHeaderSize = 54;
};
