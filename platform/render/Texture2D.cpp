/*
 * Stores a 2D texture's pixels copy-on-write. Edits go through Writable(), which parts the
 * readable buffer from the uploaded one while they are shared, and Apply() joins them again by
 * sharing a pointer, not by copying. An edit therefore stays out of gpuPixels() until Apply()
 * runs; LoadImage calls it itself, Reinitialize does not. For an external texture gpuPixels()
 * reads the registry by id, while the pixel getters and setters still work on the local buffer.
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/render/ExternalTextureRegistry.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTexture.h"

namespace platform::render {
namespace {

Texture2D::Color ToColor(const Rgba& p) {
  return {p[0], p[1], p[2], p[3]};
}
Rgba ToRgba(const Texture2D::Color& c) {
  return {c.r, c.g, c.b, c.a};
}

}  // namespace

// uploaded_ copies pixels_, so pixels_ must stay declared before it in the class: members
// initialise in declaration order.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : pixels_(std::make_shared<PixelBuffer>(width, height, format)),
      uploaded_(pixels_),
      mipChain_(mipChain),
      linear_(linear) {}

// The first edit after Apply() finds at least two owners and copies; later edits find one and
// write in place. Fetch the reference anew after each Apply(), because an older one then points
// into the uploaded buffer as well.
PixelBuffer& Texture2D::Writable() {
  // Shared with the uploaded pixels (or, through them, with a shader pass reading them): the readable ones
  // get a buffer of their own before they change.
  if (pixels_.use_count() > 1) pixels_ = std::make_shared<PixelBuffer>(*pixels_);
  return *pixels_;
}

std::shared_ptr<Texture2D> Texture2D::CreateExternalTexture(int width, int height, TextureFormat format,
                                                            bool mipChain, bool linear,
                                                            std::int32_t nativeId) {
  // The local buffer is still allocated, since width(), height() and format() answer from it. An
  // id of 0 leaves a plain texture.
  auto texture = std::make_shared<Texture2D>(width, height, format, mipChain, linear);
  texture->externalId_ = nativeId;
  return texture;
}

void Texture2D::UpdateExternalTexture(std::int32_t nativeId) {
  externalId_ = nativeId;
  // Dropping the snapshot ends the life of a pointer gpuPixels() returned for the old id, unless
  // something else owns that picture.
  externalSnapshot_.reset();
}

std::int32_t Texture2D::GetNativeTextureId() const {
  return externalId_ != 0 ? externalId_ : Texture::GetNativeTextureId();
}

void Texture2D::LoadRawTextureData(std::span<const std::uint8_t> data) {
  const std::size_t needed = pixels_->byteSize();
  // Checked before Writable(), so a throw leaves the pixels untouched. A 2x2 RGB24 texture needs
  // 12 bytes; with 16 given, the last 4 are ignored.
  if (data.size() < needed) {
    throw std::invalid_argument("LoadRawTextureData: " + std::to_string(data.size()) + " bytes given, " +
                                std::to_string(needed) + " needed");
  }
  if (needed) std::memcpy(Writable().data(), data.data(), needed);
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  uploaded_ = pixels_;  // shared until the readable pixels change
  ++applyCount_;
  // Nothing in this class sets the flag back to true, so the change is permanent, even across
  // LoadImage and Reinitialize.
  if (makeNoLongerReadable) readable_ = false;
}

const PixelBuffer* Texture2D::gpuPixels() const {
  if (externalId_ != 0) {
    // The member owns the picture behind the raw pointer returned here. The next call replaces it,
    // so callers must not keep the pointer across calls.
    externalSnapshot_ = ExternalTextureRegistry::Instance().Read(externalId_);
    return externalSnapshot_.get();
  }
  return uploaded_.get();
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> encoded, bool markNonReadable, std::string* why) {
  auto decoded = ImageCodec::Decode(encoded, why);
  if (!decoded) return false;
  // A fresh buffer is installed instead of going through Writable(), which could copy old pixels
  // only to discard them.
  pixels_ = std::make_shared<PixelBuffer>(std::move(*decoded));
  Apply(true, markNonReadable);
  return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  return ImageCodec::EncodePng(*pixels_);
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
  return ImageCodec::EncodeJpeg(*pixels_, quality);
}

Texture2D::Color Texture2D::GetPixel(int x, int y) const {
  return ToColor(pixels_->Read(x, y));
}

Texture2D::Color Texture2D::GetPixelBilinear(float u, float v) const {
  return ToColor(pixels_->Sample(u, v));
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  Writable().Write(x, y, ToRgba(color));
}

std::vector<Texture2D::Color> Texture2D::GetPixels() const {
  std::vector<Color> out;
  // Widening before the multiplication keeps the count from overflowing int.
  out.reserve(static_cast<std::size_t>(width()) * height());
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x)
      out.push_back(GetPixel(x, y));
  }
  return out;
}

std::vector<Texture2D::Color32> Texture2D::GetPixels32() const {
  std::vector<Color32> out;
  out.reserve(static_cast<std::size_t>(width()) * height());
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x)
      out.emplace_back(GetPixel(x, y));
  }
  return out;
}

void Texture2D::SetPixels(std::span<const Color> colors) {
  // The count must match exactly, since the loop takes one colour per pixel. Pixel (x, y) comes
  // from element y * width + x: in a 4x2 texture, element 5 lands on (1, 1).
  if (colors.size() != static_cast<std::size_t>(width()) * height()) {
    throw std::invalid_argument("SetPixels: " + std::to_string(colors.size()) + " colours for " +
                                std::to_string(width()) + "x" + std::to_string(height()));
  }
  PixelBuffer& out = Writable();
  std::size_t i = 0;
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x)
      out.Write(x, y, ToRgba(colors[i++]));
  }
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
  if (colors.size() != static_cast<std::size_t>(width()) * height()) {
    throw std::invalid_argument("SetPixels32: " + std::to_string(colors.size()) + " colours for " +
                                std::to_string(width()) + "x" + std::to_string(height()));
  }
  PixelBuffer& out = Writable();
  std::size_t i = 0;
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x, ++i) {
      const Color32& c = colors[i];
      // Maps bytes 0..255 to channels 0..1; 51 becomes 0.2.
      out.Write(x, y, {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f});
    }
  }
}

bool Texture2D::Reinitialize(int width, int height) {
  return Reinitialize(width, height, format(), mipChain_);
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
  if (width < 0 || height < 0) return false;
  // Only the readable side is replaced. Until Apply(), gpuPixels() of a plain texture still gives
  // the old picture, whose size may differ from width() and height().
  pixels_ = std::make_shared<PixelBuffer>(width, height, format);
  mipChain_ = mipChain;
  return true;
}

void Texture2D::ReadPixels(const platform::engine::Rect& source, int destX, int destY,
                           bool /*recalculateMipMaps*/) {
  // Holding the shared pointer keeps the render target alive while its pixels are read.
  const std::shared_ptr<RenderTexture> active = RenderTexture::active();
  RenderTexture& target = active ? *active : Graphics::screenBuffer();
  const PixelBuffer& from = target.pixels();
  PixelBuffer& to = Writable();
  // Position and size are rounded separately, halves away from zero: x 2.5 becomes 3.
  const int sx = static_cast<int>(std::lround(source.x));
  const int sy = static_cast<int>(std::lround(source.y));
  const int w = static_cast<int>(std::lround(source.width));
  const int h = static_cast<int>(std::lround(source.height));
  const bool sameFormat = from.format() == to.format();
  // A colour render target read into an RGB texture (a photo's read-back): bytes, not floats, per pixel.
  if (from.format() == TextureFormat::RGBA32 && to.format() == TextureFormat::RGB24) {
    // Columns are clipped once per call rather than per pixel. With sx = -2, destX = 0, w = 10, a
    // source 100 wide and a destination 6 wide, x0 is 2 and x1 is 6: source columns 0..3 go to
    // destination columns 2..5.
    const int x0 = std::max({0, -sx, -destX});
    const int x1 = std::min({w, from.width() - sx, width() - destX});
    for (int y = 0; y < h && x1 > x0; ++y) {
      const int fy = sy + y, ty = destY + y;
      if (fy < 0 || fy >= from.height() || ty < 0 || ty >= height()) continue;
      // sx may be negative and wraps when converted to unsigned, but adding x0, which is at least
      // -sx, brings the offset back into the row. The same holds for destX below.
      const std::uint8_t* in = from.data() + (static_cast<std::size_t>(fy) * from.width() + sx + x0) * 4;
      std::uint8_t* out = to.data() + (static_cast<std::size_t>(ty) * width() + destX + x0) * 3;
      for (int x = x0; x < x1; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
    return;
  }
  for (int y = 0; y < h; ++y) {
    const int fy = sy + y, ty = destY + y;
    if (fy < 0 || fy >= from.height() || ty < 0 || ty >= height()) continue;
    for (int x = 0; x < w; ++x) {
      const int fx = sx + x, tx = destX + x;
      if (fx < 0 || fx >= from.width() || tx < 0 || tx >= width()) continue;
      // Equal formats copy raw bytes, avoiding a round trip through float channels; differing
      // formats convert through Read and Write.
      if (sameFormat) {
        const std::size_t bpp = BytesPerPixel(from.format());
        std::memcpy(to.data() + (static_cast<std::size_t>(ty) * width() + tx) * bpp,
                    from.data() + (static_cast<std::size_t>(fy) * from.width() + fx) * bpp, bpp);
      } else {
        to.Write(tx, ty, from.Read(fx, fy));
      }
    }
  }
}

}  // namespace platform::render
