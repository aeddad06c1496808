/*
 * Converts between raw pixel buffers and PNG bytes held in memory, using libpng's simplified
 * png_image interface. Both directions map the channel count to a libpng format, fill a zeroed
 * control structure and report failure as an empty optional. Decoding goes from signature to
 * header to size limit, and allocates pixels only once all three have passed.
 */
#include "platform/io/PngCodec.h"

#include <png.h>

#include <cstring>

#include "platform/render/ImageCodec.h"

namespace platform::io {
namespace {

png_uint_32 FormatFor(int channels) {
  switch (channels) {
    case 1:
      return PNG_FORMAT_GRAY;
    case 3:
      return PNG_FORMAT_RGB;
    case 4:
      return PNG_FORMAT_RGBA;
    default:
      // Marks an unsupported count such as 2. Zero could not serve, because it is the value of
      // PNG_FORMAT_GRAY.
      return 0xffffffffu;
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PngCodec::Encode(const ImageBuffer& image) {
  if (!image.valid()) return std::nullopt;
  png_image png;
  // libpng requires the structure to be zeroed and its version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = FormatFor(image.channels);
  const png_int_32 stride = static_cast<png_int_32>(image.rowBytes());
  // One pass into a buffer of the largest size this image can take (libpng's bound), cut to what was
  // written: measuring first would compress the picture twice.
  std::vector<std::uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(png));
  // Carries the capacity into the call and the number of bytes written out of it.
  png_alloc_size_t size = out.size();
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), stride, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  out.resize(size);
  out.shrink_to_fit();  // the bound is about the raw size: keep only what was written
  return out;
}

std::optional<ImageBuffer> PngCodec::Decode(std::span<const std::uint8_t> bytes, int channels) {
  const png_uint_32 format = FormatFor(channels);
  if (format == 0xffffffffu || !LooksLikePng(bytes)) return std::nullopt;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) ||
      !render::ImageCodec::SizeAllowed(png.width, png.height)) {
    png_image_free(&png);
    return std::nullopt;
  }
  // Must follow the header read, which stores the file's own format in this field. PNG_IMAGE_SIZE
  // below depends on it, so setting it later would size the buffer for the wrong layout.
  png.format = format;
  ImageBuffer image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.channels = channels;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means tightly packed rows, matching the size just allocated.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

bool PngCodec::LooksLikePng(std::span<const std::uint8_t> bytes) {
  // The length test comes first because the comparison reads eight bytes.
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

}  // namespace platform::io
