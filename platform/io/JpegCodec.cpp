#include "platform/io/JpegCodec.h"

#include <libyuv/planar_functions.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/render/ImageCodec.h"

namespace platform::io {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, HandleCloser>;

tjhandle Compressor() {
  thread_local TjHandle handle(tjInitCompress());
  return handle.get();
}

tjhandle Decompressor() {
  thread_local TjHandle handle(tjInitDecompress());
  return handle.get();
}

std::optional<std::vector<std::uint8_t>> TakeBuffer(unsigned char* buffer, unsigned long size, int status) {
  std::optional<std::vector<std::uint8_t>> out;
  if (status == 0 && buffer) out.emplace(buffer, buffer + size);
  tjFree(buffer);
  return out;
}

// An encoder output buffer kept across calls (tjAlloc'd, as the encoder requires of a buffer it is given).
struct KeptBuffer {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  KeptBuffer() = default;
  KeptBuffer(const KeptBuffer&) = delete;
  KeptBuffer& operator=(const KeptBuffer&) = delete;
  ~KeptBuffer() { tjFree(data); }
  bool reserve(unsigned long need) {
    if (size >= need) return true;
    if (need > static_cast<unsigned long>(std::numeric_limits<int>::max())) return false;
    tjFree(data);
    size = 0;
    data = tjAlloc(static_cast<int>(need));
    if (!data) return false;
    size = need;
    return true;
  }
};

int PixelFormatFor(int channels) {
  switch (channels) {
    case 1:
      return TJPF_GRAY;
    case 3:
      return TJPF_RGB;
    case 4:
      return TJPF_RGBA;
    default:
      return -1;
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> JpegCodec::Encode(const ImageBuffer& image, int quality) {
  tjhandle handle = Compressor();
  if (!handle || !image.valid()) return std::nullopt;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  int status = tjCompress2(handle, image.pixels.data(), image.width, static_cast<int>(image.rowBytes()),
                           image.height, PixelFormatFor(image.channels), &buffer, &size,
                           image.channels == 1 ? TJSAMP_GRAY : TJSAMP_420, std::clamp(quality, 1, 100), 0);
  return TakeBuffer(buffer, size, status);
}

std::optional<std::vector<std::uint8_t>> JpegCodec::EncodeNv21(const Nv21Frame& frame, int quality) {
  tjhandle handle = Compressor();
  if (!handle || !frame.y || !frame.vu || frame.width <= 0 || frame.height <= 0) return std::nullopt;
  const int chromaWidth = (frame.width + 1) / 2;
  const int chromaHeight = (frame.height + 1) / 2;
  const int yStride = frame.yStride > 0 ? frame.yStride : frame.width;
  const int vuStride = frame.vuStride > 0 ? frame.vuStride : 2 * chromaWidth;
  if (yStride < frame.width || vuStride < 2 * chromaWidth) return std::nullopt;

  // libjpeg-turbo reads every plane at its padded size: for 4:2:0 the luma plane is read as
  // PAD(width, 2) x PAD(height, 2) samples and each chroma plane as ceil(width/2) x ceil(height/2). A frame
  // of odd width or height has less luma than that, so such frames go through a padded copy whose extra
  // column and row repeat the last ones (what the encoder's own edge extension would do).
  const int lumaWidth = tjPlaneWidth(0, frame.width, TJSAMP_420);
  const int lumaHeight = tjPlaneHeight(0, frame.height, TJSAMP_420);
  const int planeWidth = tjPlaneWidth(1, frame.width, TJSAMP_420);
  const int planeHeight = tjPlaneHeight(1, frame.height, TJSAMP_420);
  if (lumaWidth <= 0 || lumaHeight <= 0 || planeWidth != chromaWidth || planeHeight != chromaHeight) {
    return std::nullopt;
  }
  const std::uint8_t* luma = frame.y;
  int lumaStride = yStride;
  // Process-wide: each thread's scratch, written whole before each use.
  thread_local std::vector<std::uint8_t> paddedLuma;
  if (lumaWidth != frame.width || lumaHeight != frame.height) {
    paddedLuma.resize(static_cast<std::size_t>(lumaWidth) * static_cast<std::size_t>(lumaHeight));
    for (int row = 0; row < lumaHeight; ++row) {
      const std::uint8_t* in = frame.y + static_cast<std::size_t>(std::min(row, frame.height - 1)) *
                                             static_cast<std::size_t>(yStride);
      std::uint8_t* out =
          paddedLuma.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(lumaWidth);
      std::memcpy(out, in, static_cast<std::size_t>(frame.width));
      for (int x = frame.width; x < lumaWidth; ++x)
        out[x] = in[frame.width - 1];
    }
    luma = paddedLuma.data();
    lumaStride = lumaWidth;
  }

  // The encoder takes planar chroma: split the V,U pairs into a U plane and a V plane (a quarter of the frame
  // each), with libyuv's vector split (a byte loop costs a millisecond on an HD frame). Only whole pairs of
  // the frame's own rows are read.
  // Process-wide: each thread's scratch, written whole before each use.
  thread_local std::vector<std::uint8_t> chroma;
  const std::size_t planeSize =
      static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(chromaHeight);
  chroma.resize(2 * planeSize);
  std::uint8_t* u = chroma.data();
  std::uint8_t* v = chroma.data() + planeSize;
  libyuv::SplitUVPlane(frame.vu, vuStride, v, chromaWidth, u, chromaWidth, chromaWidth, chromaHeight);
  const unsigned char* planes[3] = {luma, u, v};
  int strides[3] = {lumaStride, chromaWidth, chromaWidth};
  // The encoder writes into a buffer this thread keeps, of the worst-case size for the frame (only the
  // written part is ever touched): a buffer of its own each time would be a fresh mapping, faulted in page
  // by page, and then copied into the answer anyway.
  // Process-wide: each thread's output buffer, written before it is read.
  thread_local KeptBuffer kept;
  const unsigned long worst = tjBufSize(frame.width, frame.height, TJSAMP_420);
  if (worst == static_cast<unsigned long>(-1)) return std::nullopt;
  if (!kept.reserve(worst)) return std::nullopt;
  unsigned char* buffer = kept.data;
  unsigned long size = kept.size;
  int status = tjCompressFromYUVPlanes(handle, planes, frame.width, strides, frame.height, TJSAMP_420,
                                       &buffer, &size, std::clamp(quality, 1, 100), TJFLAG_NOREALLOC);
  if (status != 0 || buffer != kept.data || size > kept.size) return std::nullopt;
  return std::vector<std::uint8_t>(buffer, buffer + size);
}

std::optional<ImageBuffer> JpegCodec::Decode(std::span<const std::uint8_t> bytes, int channels) {
  tjhandle handle = Decompressor();
  const int format = PixelFormatFor(channels);
  if (!handle || format < 0 || bytes.empty()) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) !=
          0 ||
      !render::ImageCodec::SizeAllowed(width, height)) {
    return std::nullopt;
  }
  ImageBuffer image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.resize(image.rowBytes() * static_cast<std::size_t>(height));
  if (tjDecompress2(handle, bytes.data(), bytes.size(), image.pixels.data(), width,
                    static_cast<int>(image.rowBytes()), height, format, 0) != 0) {
    // Warnings (a corrupt tail the decoder could skip) still give pixels; errors give none.
    if (tjGetErrorCode(handle) != TJERR_WARNING) return std::nullopt;
  }
  return image;
}

std::optional<std::pair<int, int>> JpegCodec::ReadSize(std::span<const std::uint8_t> bytes) {
  tjhandle handle = Decompressor();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (!handle || bytes.empty() ||
      tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) !=
          0) {
    return std::nullopt;
  }
  return std::pair{width, height};
}

}  // namespace platform::io
