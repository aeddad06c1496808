/*
 * Decode picks a decoder by the leading bytes, reads the header, has SizeAllowed judge the claimed
 * size and only then allocates the pixel buffer and decodes into it. The encoders hand 8-bit
 * formats to the library directly and convert float formats to a temporary first. Row flipping is
 * left to the libraries, through a negative stride for PNG and a bottom-up flag for JPEG. Failures
 * come back as nullopt or an empty vector, not as exceptions of this code.
 */
#include "platform/render/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/EngineLog.h"

namespace platform::render {
namespace {

bool IsPng(std::span<const std::uint8_t> d) {
  static constexpr std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return d.size() >= 8 && std::memcmp(d.data(), kSig, 8) == 0;
}

// The start-of-image marker FF D8, then the FF that opens the next marker. The length test comes
// first so short input is not read past its end.
bool IsJpeg(std::span<const std::uint8_t> d) {
  return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

// Returns false so that SizeAllowed can refuse in one statement; `why` may be null.
bool Refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

std::optional<PixelBuffer> DecodePng(std::span<const std::uint8_t> d, std::string* why) {
  png_image image;
  // libpng's simplified API expects a zeroed structure with only the version set, and rejects it
  // otherwise.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, d.data(), d.size())) {
    Refuse(why, std::string("unreadable PNG: ") + image.message);
    return std::nullopt;
  }
  if (!ImageCodec::SizeAllowed(image.width, image.height, why)) {
    // After a successful begin the image holds libpng's read state, which must be freed when the
    // read is abandoned before the finish call.
    png_image_free(&image);
    return std::nullopt;
  }
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Setting the format between begin and finish makes libpng convert palette, grey and 16-bit
  // pictures to 8-bit RGB or RGBA, matching the buffer allocated next.
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  PixelBuffer out(static_cast<int>(image.width), static_cast<int>(image.height),
                  alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24);
  // A negative stride makes libpng write the last row first: the buffer's bottom-up order.
  const auto stride = -static_cast<png_int_32>(out.rowBytes());
  // No background colour is needed, since alpha is removed from no picture: RGB is asked for only
  // when the source has none.
  if (!png_image_finish_read(&image, nullptr, out.data(), stride, nullptr)) {
    Refuse(why, std::string("unreadable PNG: ") + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

std::optional<PixelBuffer> DecodeJpeg(std::span<const std::uint8_t> d, std::string* why) {
  // The deleter destroys the handle on every return path below.
  std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
  if (!tj) {
    Refuse(why, "no JPEG decoder");
    return std::nullopt;
  }
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  auto* src = const_cast<unsigned char*>(d.data());
  if (tjDecompressHeader3(tj.get(), src, static_cast<unsigned long>(d.size()), &w, &h, &subsampling,
                          &colorspace) != 0) {
    Refuse(why, std::string("unreadable JPEG: ") + tjGetErrorStr2(tj.get()));
    return std::nullopt;
  }
  if (!ImageCodec::SizeAllowed(w, h, why)) return std::nullopt;
  PixelBuffer out(w, h, TextureFormat::RGB24);
  // Pitch 0 means tightly packed rows of w x 3 bytes, so this relies on RGB24 rows having no
  // padding.
  if (tjDecompress2(tj.get(), src, static_cast<unsigned long>(d.size()), out.data(), w, 0, h, TJPF_RGB,
                    TJFLAG_BOTTOMUP) != 0) {
    Refuse(why, std::string("unreadable JPEG: ") + tjGetErrorStr2(tj.get()));
    return std::nullopt;
  }
  return out;
}

}  // namespace

bool ImageCodec::SizeAllowed(std::int64_t width, std::int64_t height, std::string* why) {
  std::string reason;
  const std::string claimed =
      "the picture's header claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  // Both sides are bounded before they are multiplied, so the 64-bit product cannot overflow. The
  // pixel limit is inclusive: 16384 x 2048 is exactly 33554432 and passes, while 16384 x 2049 is
  // refused.
  if (width < 1 || height < 1) {
    reason = claimed + ", no picture";
  } else if (width > kMaxSide || height > kMaxSide) {
    reason = claimed + ", a side longer than the " + std::to_string(kMaxSide) + " of the largest texture";
  } else if (width * height > kMaxPixels) {
    reason = claimed + ", more than the " + std::to_string(kMaxPixels) + " of the largest texture";
  } else {
    return true;
  }
  // Logged before the reason is moved into `why`.
  platform::engine::EngineLog::Global().LogWarning("Picture not decoded: " + reason);
  return Refuse(why, std::move(reason));
}

std::optional<PixelBuffer> ImageCodec::Decode(std::span<const std::uint8_t> encoded, std::string* why) {
  if (IsPng(encoded)) return DecodePng(encoded, why);
  if (IsJpeg(encoded)) return DecodeJpeg(encoded, why);
  Refuse(why, "neither a PNG nor a JPEG");
  return std::nullopt;
}

std::vector<std::uint8_t> ImageCodec::EncodePng(const PixelBuffer& pixels) {
  if (pixels.empty()) return {};
  // Declared outside the switch because `source` may point to it until the PNG is written; for
  // 8-bit formats it stays empty and no pixels are copied.
  PixelBuffer converted;
  const PixelBuffer* source = &pixels;
  png_uint_32 format = PNG_FORMAT_RGBA;
  switch (pixels.format()) {
    case TextureFormat::RGBA32:
      break;
    case TextureFormat::RGB24:
      format = PNG_FORMAT_RGB;
      break;
    case TextureFormat::R8:
      format = PNG_FORMAT_GRAY;
      break;
    case TextureFormat::RHalf:
    case TextureFormat::RFloat:
    case TextureFormat::RGBAFloat:
      converted = pixels.ConvertedTo(TextureFormat::RGBA32);
      source = &converted;
      break;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(source->width());
  image.height = static_cast<png_uint_32>(source->height());
  image.format = format;
  // The stride counts components, which equals bytes here because each format passed on has 8-bit
  // channels. The start of the buffer is still what is handed over: libpng itself moves to the
  // last row when the stride is negative.
  const auto stride = -static_cast<png_int_32>(source->rowBytes());
  // One pass into a buffer of the largest size this image can take (libpng's bound), cut to what was
  // written: measuring first would compress the picture twice.
  std::vector<std::uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(image));
  // Holds the capacity going in and the number of bytes written coming out.
  png_alloc_size_t size = out.size();
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, source->data(), stride, nullptr)) return {};
  out.resize(size);
  out.shrink_to_fit();  // the bound is about the raw size: keep only what was written
  return out;
}

std::vector<std::uint8_t> ImageCodec::EncodeJpeg(const PixelBuffer& pixels, int quality) {
  if (pixels.empty()) return {};
  PixelBuffer converted;
  const PixelBuffer* source = &pixels;
  // These defaults suit RGB24 and the converted float formats, so those cases leave them alone.
  int pixelFormat = TJPF_RGB;
  int subsampling = TJSAMP_420;
  switch (pixels.format()) {
    case TextureFormat::RGB24:
      break;
    case TextureFormat::RGBA32:
      // TurboJPEG skips the alpha byte while reading, so dropping alpha needs no converted copy.
      pixelFormat = TJPF_RGBA;
      break;
    case TextureFormat::R8:
      pixelFormat = TJPF_GRAY;
      // A grey picture has no chroma planes to subsample.
      subsampling = TJSAMP_GRAY;
      break;
    case TextureFormat::RHalf:
    case TextureFormat::RFloat:
    case TextureFormat::RGBAFloat:
      converted = pixels.ConvertedTo(TextureFormat::RGB24);
      source = &converted;
      break;
  }
  std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitCompress(), tjDestroy);
  if (!tj) return {};
  // A null pointer with size 0 makes TurboJPEG allocate the output itself, so it must be released
  // with tjFree and not with delete or free.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj.get(), source->data(), source->width(), static_cast<int>(source->rowBytes()),
                             source->height(), pixelFormat, &jpeg, &size, subsampling,
                             std::clamp(quality, 1, 100), TJFLAG_BOTTOMUP);
  // The bytes are copied out only on success, while the library's buffer is released either way;
  // after a failure the result is empty.
  std::vector<std::uint8_t> out;
  if (rc == 0) out.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  return out;
}

}  // namespace platform::render
