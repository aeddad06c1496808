#include "platform/render/CpuShaders.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/HalfFloat.h"
#include "platform/render/Material.h"
#include "platform/render/Nv21Background.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderRegistry.h"

namespace platform::render {
namespace {

using platform::engine::Vector2;
using platform::engine::Vector4;

struct Uv {
  float u, v;
};

bool HasVector(const ShaderPassArgs& args, const char* name) {
  return args.material.properties().HasVector(name) || ShaderRegistry::Instance().globals().HasVector(name);
}

bool HasFloat(const ShaderPassArgs& args, const char* name) {
  return args.material.properties().HasFloat(name) || ShaderRegistry::Instance().globals().HasFloat(name);
}

std::uint8_t ToByte(float channel) {
  // Rounds half up like PixelBuffer::Write, without a library call per channel; NaN counts as 0.
  if (!(channel > 0.0f)) return 0;
  return static_cast<std::uint8_t>(std::min(channel, 1.0f) * 255.0f + 0.5f);
}

// Writes into the target: straight into the bytes for RGBA32 (the common case, per pixel of a full-screen
// pass), through PixelBuffer::Write for the other formats.
class Writer {
 public:
  explicit Writer(PixelBuffer& out) : out_(out), rgba8_(out.format() == TextureFormat::RGBA32) {}
  void PutBytes(int x, int y, const std::uint8_t p[4]) {
    if (rgba8_) {
      // Byte by byte: a 4-byte load of bytes just stored one at a time stalls on store forwarding.
      std::uint8_t* q = out_.data() + (static_cast<std::size_t>(y) * out_.width() + x) * 4;
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      q[3] = p[3];
    } else {
      out_.Write(x, y, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
    }
  }
  void Put(int x, int y, const Rgba& p) {
    if (rgba8_) {
      std::uint8_t* q = out_.data() + (static_cast<std::size_t>(y) * out_.width() + x) * 4;
      q[0] = ToByte(p[0]);
      q[1] = ToByte(p[1]);
      q[2] = ToByte(p[2]);
      q[3] = ToByte(p[3]);
    } else {
      out_.Write(x, y, p);
    }
  }

 private:
  PixelBuffer& out_;
  bool rgba8_;
};

int Nearest(float coordinate, int size) {
  // Truncation equals floor for the coordinates that matter (>= 0); negative ones clamp to 0 either way.
  const float scaled = coordinate * size;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= static_cast<float>(size)) return size - 1;
  return static_cast<int>(scaled);
}

// Nearest-pixel read of a colour picture at (u, v).
Rgba ReadNearest(const PixelBuffer& picture, float u, float v) {
  const int x = Nearest(u, picture.width());
  const int y = Nearest(v, picture.height());
  if (picture.format() == TextureFormat::RGBA32) {
    const std::uint8_t* p = picture.data() + (static_cast<std::size_t>(y) * picture.width() + x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  return picture.Read(x, y);
}

int Clamp255(float value) {
  // Truncation toward zero, then the byte range.
  return std::clamp(static_cast<int>(value), 0, 255);
}

// One NV21 pixel (column x, row i from the top) as bytes.
void Nv21Pixel(const std::uint8_t* nv21, int width, int height, int x, int i, std::uint8_t rgb[3]) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  const float y = nv21[static_cast<std::size_t>(i) * width + x];
  const std::size_t k = static_cast<std::size_t>(x & ~1) + static_cast<std::size_t>(width) * (i / 2);
  const float v = static_cast<float>(nv21[n + k]) - 128.0f;
  const float u = static_cast<float>(nv21[n + k + 1]) - 128.0f;
  rgb[0] = static_cast<std::uint8_t>(Clamp255(y + 1.402f * v));
  rgb[1] = static_cast<std::uint8_t>(Clamp255(y - 0.34413f * u - 0.71414f * v));
  rgb[2] = static_cast<std::uint8_t>(Clamp255(y + 1.772f * u));
}

// An R8 buffer holding an NV21 picture: its picture size, or false when the buffer cannot be one.
bool Nv21Size(const PixelBuffer& buffer, int& width, int& height) {
  if (buffer.format() != TextureFormat::R8 || buffer.height() % 3 != 0) return false;
  width = buffer.width();
  height = buffer.height() / 3 * 2;
  return width % 2 == 0 && height % 2 == 0 && width > 0 && height > 0;
}

// The camera picture read at (u, v): an NV21 buffer or a colour picture.
class CameraPicture {
 public:
  explicit CameraPicture(const PixelBuffer* pixels) : pixels_(pixels && !pixels->empty() ? pixels : nullptr) {
    if (pixels_) nv21_ = Nv21Size(*pixels_, width_, height_);
  }
  bool valid() const { return pixels_ != nullptr; }
  bool nv21() const { return nv21_; }
  const std::uint8_t* data() const { return pixels_->data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // Opaque bytes at (u, v).
  void ReadBytes(float u, float v, std::uint8_t out[4]) const {
    if (nv21_) {
      Nv21Pixel(pixels_->data(), width_, height_, Nearest(u, width_), Nearest(1.0f - v, height_), out);
    } else if (pixels_->format() == TextureFormat::RGBA32) {
      const int x = Nearest(u, pixels_->width()), y = Nearest(v, pixels_->height());
      std::memcpy(out, pixels_->data() + (static_cast<std::size_t>(y) * pixels_->width() + x) * 4, 3);
    } else {
      const Rgba p = Read(u, v);
      out[0] = ToByte(p[0]);
      out[1] = ToByte(p[1]);
      out[2] = ToByte(p[2]);
    }
    out[3] = 255;
  }
  Rgba Read(float u, float v) const {
    if (!nv21_) return ReadNearest(*pixels_, u, v);
    std::uint8_t rgb[3];
    // NV21 rows run from the top of the picture: v = 1 is row 0.
    Nv21Pixel(pixels_->data(), width_, height_, Nearest(u, width_), Nearest(1.0f - v, height_), rgb);
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
  }

 private:
  const PixelBuffer* pixels_;
  bool nv21_ = false;
  int width_ = 0;
  int height_ = 0;
};

// The common frame: an NV21 picture as it is into RGBA32 pixels, corners interpolated as in CameraBackground.
// Only locals in the loop, so the byte stores do not make the compiler reload buffer fields for every pixel.
void DrawNv21(const std::uint8_t* nv21, int pw, int ph, Uv tl, Uv tr, Uv bl, Uv br, std::uint8_t* out, int w,
              int h) {
  // Straight or quarter-turned corners (every AR view): whole rows at once.
  if (Nv21Background::Draw(nv21, pw, ph, {tl.u, tl.v}, {tr.u, tr.v}, {bl.u, bl.v}, {br.u, br.v}, out, w, h))
    return;
  const float invW = 1.0f / w;
  for (int y = 0; y < h; ++y) {
    const float t = (y + 0.5f) / h;
    const Uv left{bl.u + (tl.u - bl.u) * t, bl.v + (tl.v - bl.v) * t};
    const Uv right{br.u + (tr.u - br.u) * t, br.v + (tr.v - br.v) * t};
    std::uint8_t* row = out + static_cast<std::size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      const float s = (x + 0.5f) * invW;
      const int px = Nearest(left.u + (right.u - left.u) * s, pw);
      const int i = Nearest(1.0f - (left.v + (right.v - left.v) * s), ph);
      std::uint8_t* q = row + 4 * x;
      Nv21Pixel(nv21, pw, ph, px, i, q);
      q[3] = 255;
    }
  }
}

Rgba Mix(const Rgba& a, const Rgba& b, float w) {
  return {a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * w, a[2] + (b[2] - a[2]) * w,
          a[3] + (b[3] - a[3]) * w};
}

}  // namespace

PixelBuffer CpuShaders::Nv21ToRgba(std::span<const std::uint8_t> nv21, int width, int height) {
  if (width < 0 || height < 0 || width % 2 != 0 || height % 2 != 0) {
    throw std::invalid_argument("Nv21ToRgba: " + std::to_string(width) + "x" + std::to_string(height) +
                                " is not an even picture size");
  }
  const std::size_t needed = static_cast<std::size_t>(width) * height * 3 / 2;
  if (nv21.size() < needed) {
    throw std::invalid_argument("Nv21ToRgba: " + std::to_string(nv21.size()) + " bytes given, " +
                                std::to_string(needed) + " needed");
  }
  PixelBuffer out(width, height, TextureFormat::RGBA32);
  for (int i = 0; i < height; ++i) {
    // Row i from the top is buffer row height - 1 - i (row 0 at the bottom).
    std::uint8_t* row = out.data() + static_cast<std::size_t>(height - 1 - i) * width * 4;
    for (int x = 0; x < width; ++x) {
      Nv21Pixel(nv21.data(), width, height, x, i, row + 4 * x);
      row[4 * x + 3] = 255;
    }
  }
  return out;
}

void CpuShaders::CameraBackground(const ShaderPassArgs& args) {
  PixelBuffer& out = args.destination.pixels();
  if (out.empty()) return;
  const CameraPicture picture(args.Pixels("_MainTex"));

  // Corner coordinates: top-left, top-right, bottom-left, bottom-right.
  Uv tl{0, 1}, tr{1, 1}, bl{0, 0}, br{1, 0};
  if (HasVector(args, "_UvTopLeftRight") && HasVector(args, "_UvBottomLeftRight")) {
    const Vector4 top = args.Vector("_UvTopLeftRight"), bottom = args.Vector("_UvBottomLeftRight");
    tl = {top.x, top.y};
    tr = {top.z, top.w};
    bl = {bottom.x, bottom.y};
    br = {bottom.z, bottom.w};
  } else if (HasVector(args, "_UvLeftTopBottom") && HasVector(args, "_UvRightTopBottom")) {
    const Vector4 left = args.Vector("_UvLeftTopBottom"), right = args.Vector("_UvRightTopBottom");
    tl = {left.x, left.y};
    bl = {left.z, left.w};
    tr = {right.x, right.y};
    br = {right.z, right.w};
  }
  const float brightness =
      HasFloat(args, "_Brightness") ? std::clamp(args.Float("_Brightness"), 0.0f, 1.0f) : 1.0f;
  const PixelBuffer* icon = brightness < 1.0f ? args.Pixels("_TransitionIconTex") : nullptr;
  if (icon && icon->empty()) icon = nullptr;
  const Vector4 iconTransform = HasVector(args, "_TransitionIconTexTransform")
                                    ? args.Vector("_TransitionIconTexTransform")
                                    : Vector4(1, 0, 1, 0);

  Writer writer(out);
  const int w = out.width(), h = out.height();
  const bool plain = picture.valid() && brightness == 1.0f && !icon;
  if (!picture.valid() && !icon) {
    // No camera picture yet (before the first frame): the screen is black, whatever the brightness.
    out.Fill({0, 0, 0, 1});
    return;
  }
  if (plain && picture.nv21() && out.format() == TextureFormat::RGBA32) {
    DrawNv21(picture.data(), picture.width(), picture.height(), tl, tr, bl, br, out.data(), w, h);
    return;
  }
  // Square tiles: a turned picture is read along its columns, and tiles keep those reads in the cache.
  constexpr int kTile = 32;
  for (int ty = 0; ty < h; ty += kTile) {
    for (int tx = 0; tx < w; tx += kTile) {
      const int yEnd = std::min(h, ty + kTile), xEnd = std::min(w, tx + kTile);
      for (int y = ty; y < yEnd; ++y) {
        const float t = (y + 0.5f) / h;
        // Coordinates along the left and right edges at this height; each pixel interpolates between them.
        const Uv left{bl.u + (tl.u - bl.u) * t, bl.v + (tl.v - bl.v) * t};
        const Uv right{br.u + (tr.u - br.u) * t, br.v + (tr.v - br.v) * t};
        for (int x = tx; x < xEnd; ++x) {
          const float s = (x + 0.5f) / w;
          const float u = left.u + (right.u - left.u) * s, v = left.v + (right.v - left.v) * s;
          if (plain) {
            // The common frame: the picture as it is, byte to byte.
            std::uint8_t bytes[4];
            picture.ReadBytes(u, v, bytes);
            writer.PutBytes(x, y, bytes);
            continue;
          }
          Rgba p{0, 0, 0, 1};
          if (picture.valid()) {
            p = picture.Read(u, v);
            p = {p[0] * brightness, p[1] * brightness, p[2] * brightness, 1.0f};
          }
          if (icon) {
            const float iu = s * iconTransform.x + iconTransform.y;
            const float iv = t * iconTransform.z + iconTransform.w;
            if (iu >= 0.0f && iu <= 1.0f && iv >= 0.0f && iv <= 1.0f) {
              const Rgba c = ReadNearest(*icon, iu, iv);
              const float weight = (1.0f - brightness) * c[3];
              p = Mix(p, {c[0], c[1], c[2], 1.0f}, weight);
            }
          }
          writer.Put(x, y, p);
        }
      }
    }
  }
}

void CpuShaders::WaterMark(const ShaderPassArgs& args) {
  PixelBuffer& out = args.destination.pixels();
  if (const PixelBuffer* source = args.Pixels("_MainTex"); source && source != &out) out.CopyFrom(*source);
  const PixelBuffer* mark = args.Pixels("_WaterMarkTex");
  if (!mark || mark->empty() || out.empty()) return;
  const float left = args.Float("_LeftPosition"), right = args.Float("_RightPosition");
  const float bottom = args.Float("_BottomPosition"), top = args.Float("_TopPosition");
  if (!(right > left) || !(top > bottom)) return;
  const int w = out.width(), h = out.height();
  // Only the pixels whose centres fall inside the rectangle are touched.
  const int x0 = std::max(0, static_cast<int>(std::ceil(left * w - 0.5f)));
  const int x1 = std::min(w, static_cast<int>(std::ceil(right * w - 0.5f)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(bottom * h - 0.5f)));
  const int y1 = std::min(h, static_cast<int>(std::ceil(top * h - 0.5f)));
  Writer writer(out);
  for (int y = y0; y < y1; ++y) {
    const float mv = ((y + 0.5f) / h - bottom) / (top - bottom);
    for (int x = x0; x < x1; ++x) {
      const float mu = ((x + 0.5f) / w - left) / (right - left);
      const Rgba m = mark->Sample(mu, mv);
      const Rgba d = out.Read(x, y);
      const float a = std::clamp(m[3], 0.0f, 1.0f);
      writer.Put(x, y,
                 {d[0] + (m[0] - d[0]) * a, d[1] + (m[1] - d[1]) * a, d[2] + (m[2] - d[2]) * a,
                  a + d[3] * (1.0f - a)});
    }
  }
}

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The byte weight of a half-float mask value (clamped to 0..1), for every bit pattern.
const std::array<std::uint8_t, 65536>& HalfWeights() {
  static const std::array<std::uint8_t, 65536> table = [] {
    std::array<std::uint8_t, 65536> t{};
    for (std::uint32_t bits = 0; bits < 65536; ++bits)
      t[bits] = ToByte(HalfToFloat(static_cast<std::uint16_t>(bits)));
    return t;
  }();
  return table;
}

// A screen position (s, t from the centre, -0.5..0.5) in a texture the screen shows turned by the screen
// rotation (cosine c, sine sn): the crop (scale x, offset x, scale y, offset y) picks the shown part of the
// picture as the screen sees it, turned, and that part is then turned back into the texture's own axes.
// Cropping after the turn would cut the wrong sides of a quarter-turned picture.
Vector2 ScreenToTexture(const Vector4& crop, float c, float sn, float s, float t) {
  const float cs = (s + 0.5f) * crop.x + crop.y - 0.5f, ct = (t + 0.5f) * crop.z + crop.w - 0.5f;
  return {c * cs - sn * ct + 0.5f, sn * cs + c * ct + 0.5f};
}

// Nearest texel along one texture axis for each screen column or each screen row, when the screen-to-texture
// map along that axis depends on only one of them (the right-angle screen rotations). The texel coordinate
// is k0 + kx * s + ky * t in 0..1 with s, t the screen position from the centre (-0.5..0.5).
struct TexelAxis {
  bool byColumn = true;
  std::vector<int> table;  // texel index times `scale`

  bool Build(float k0, float kx, float ky, int width, int height, int size, int scale) {
    const float negligible = 1e-3f / static_cast<float>(size);
    if (std::fabs(ky) < negligible) {
      byColumn = true;
      table.resize(width);
      for (int x = 0; x < width; ++x)
        table[x] = Nearest(k0 + kx * ((x + 0.5f) / width - 0.5f), size) * scale;
      return true;
    }
    if (std::fabs(kx) < negligible) {
      byColumn = false;
      table.resize(height);
      for (int y = 0; y < height; ++y)
        table[y] = Nearest(k0 + ky * ((y + 0.5f) / height - 0.5f), size) * scale;
      return true;
    }
    return false;
  }
};

// The maps of one texture: its column and its row offset for a screen pixel, as ScreenToTexture below.
struct TexelMap {
  TexelAxis u, v;
  bool Build(const Vector4& crop, float c, float sn, int width, int height, const PixelBuffer& texture,
             int bytesPerPixel) {
    const float dx = crop.x * 0.5f + crop.y - 0.5f, dy = crop.z * 0.5f + crop.w - 0.5f;
    return u.Build(0.5f + c * dx - sn * dy, c * crop.x, -sn * crop.z, width, height, texture.width(),
                   bytesPerPixel) &&
           v.Build(0.5f + sn * dx + c * dy, sn * crop.x, c * crop.z, width, height, texture.height(),
                   texture.width() * bytesPerPixel);
  }
};

#if defined(__SSE2__)
// The camera pixels at `cameraLine` + column[0..3], one by one (the turned picture is read down its
// columns), in one register.
__m128i GatherFour(const std::uint8_t* cameraLine, const int* column) {
  std::uint32_t real[4];
  for (int k = 0; k < 4; ++k)
    std::memcpy(&real[k], cameraLine + column[k], 4);
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(real));
}
#endif

// Colour bytes of the camera pixels at `cameraLine` + cameraColumn[x] with the drawn alpha byte (byte order
// R, G, B, A), over columns begin..end of a target row: the inside of a person.
void CopyCameraColour(std::uint8_t* row, const std::uint8_t* cameraLine, const int* cameraColumn, int begin,
                      int end) {
  constexpr std::uint32_t alpha = kLittleEndian ? 0xff000000u : 0x000000ffu;
  int x = begin;
#if defined(__SSE2__)
  // Four pixels at a time: the gather, the merge and the store in one register.
  const __m128i alphaLanes = _mm_set1_epi32(static_cast<int>(alpha));
  for (; x + 4 <= end; x += 4) {
    std::uint8_t* target = row + static_cast<std::size_t>(x) * 4;
    const __m128i camera = GatherFour(cameraLine, cameraColumn + x);
    const __m128i drawn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                     _mm_or_si128(_mm_andnot_si128(alphaLanes, camera), _mm_and_si128(alphaLanes, drawn)));
  }
#endif
  for (; x < end; ++x) {
    std::uint32_t real, drawn;
    std::memcpy(&real, cameraLine + cameraColumn[x], 4);
    std::uint8_t* target = row + static_cast<std::size_t>(x) * 4;
    std::memcpy(&drawn, target, 4);
    drawn = (real & ~alpha) | (drawn & alpha);
    std::memcpy(target, &drawn, 4);
  }
}

// A soft edge over columns begin..end of a target row: each colour byte (drawn * (255 - weight) + real *
// weight) / 255, rounded as (s + 128 + ((s + 128) >> 8)) >> 8, the drawn alpha byte kept.
void BlendCameraColour(std::uint8_t* row, const std::uint8_t* cameraLine, const int* cameraColumn, int begin,
                       int end, int weight) {
  const std::uint32_t keep = 255u - static_cast<std::uint32_t>(weight),
                      take = static_cast<std::uint32_t>(weight);
  constexpr std::uint32_t alpha = kLittleEndian ? 0xff000000u : 0x000000ffu;
  int x = begin;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes (the largest sum, 255 * 255 + 128 + 254, fits a lane).
  const __m128i alphaLanes = _mm_set1_epi32(static_cast<int>(alpha));
  const __m128i zero = _mm_setzero_si128();
  const __m128i keepLanes = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i takeLanes = _mm_set1_epi16(static_cast<short>(take));
  const __m128i half = _mm_set1_epi16(0x80);
  const auto mix = [&](__m128i drawn, __m128i real) {
    __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(drawn, keepLanes), _mm_mullo_epi16(real, takeLanes)), half);
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
  };
  for (; x + 4 <= end; x += 4) {
    std::uint8_t* target = row + static_cast<std::size_t>(x) * 4;
    const __m128i camera = GatherFour(cameraLine, cameraColumn + x);
    const __m128i drawn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
    const __m128i mixed =
        _mm_packus_epi16(mix(_mm_unpacklo_epi8(drawn, zero), _mm_unpacklo_epi8(camera, zero)),
                         mix(_mm_unpackhi_epi8(drawn, zero), _mm_unpackhi_epi8(camera, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                     _mm_or_si128(_mm_andnot_si128(alphaLanes, mixed), _mm_and_si128(alphaLanes, drawn)));
  }
#endif
  for (; x < end; ++x) {
    std::uint32_t real, drawn;
    std::memcpy(&real, cameraLine + cameraColumn[x], 4);
    std::uint8_t* target = row + static_cast<std::size_t>(x) * 4;
    std::memcpy(&drawn, target, 4);
    // Two bytes at a time in the 16-bit lanes of a word.
    std::uint32_t even = (drawn & 0x00ff00ffu) * keep + (real & 0x00ff00ffu) * take + 0x00800080u;
    even = ((even + ((even >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t odd =
        ((drawn >> 8) & 0x00ff00ffu) * keep + ((real >> 8) & 0x00ff00ffu) * take + 0x00800080u;
    odd = (odd + ((odd >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    const std::uint32_t mixed = (even | odd) & ~alpha;
    drawn = mixed | (drawn & alpha);
    std::memcpy(target, &drawn, 4);
  }
}

// The composite for the formats the occlusion provider hands over (RGBA32 picture and colour image, RHalf
// mask) at a right-angle rotation, in bytes: nearest texels from tables made once per pass, an integer blend.
// A screen row is walked in runs of columns that read the same mask texel; runs and rows whose mask line
// holds nothing at all are left out before the walk, so clear parts of the frame cost nothing.
// `rendered` is the picture to draw over (nullptr when the target already holds it); it is copied into the
// target here, block by block just before each block is composited, so the rows are still in the cache when
// the composite reads them back. Returns false, with the target untouched, when the tables do not apply.
bool CompositeByTables(PixelBuffer& out, const PixelBuffer* rendered, const PixelBuffer& camera,
                       const PixelBuffer& mask, const Vector4& colourCrop, const Vector4& maskCrop, float c,
                       float sn) {
  if (out.format() != TextureFormat::RGBA32 || camera.format() != TextureFormat::RGBA32 ||
      mask.format() != TextureFormat::RHalf)
    return false;
  const int w = out.width(), h = out.height();
  TexelMap cameraMap, maskMap;
  if (!cameraMap.Build(colourCrop, c, sn, w, h, camera, 4) || !maskMap.Build(maskCrop, c, sn, w, h, mask, 2))
    return false;
  // Rows are copied with their block only when the copy is a plain byte copy and nothing read below is the
  // target itself; otherwise the whole picture is copied first.
  const std::uint8_t* renderedRows = nullptr;
  if (rendered) {
    if (rendered->width() == w && rendered->height() == h && rendered->format() == out.format() &&
        &camera != &out && &mask != &out)
      renderedRows = rendered->data();
    else
      out.CopyFrom(*rendered);
  }
  // Byte offsets split into a part per column and a part per row.
  const auto split = [w, h](const TexelMap& map, std::vector<int>& byColumn, std::vector<int>& byRow) {
    byColumn.assign(w, 0);
    byRow.assign(h, 0);
    for (const TexelAxis* axis : {&map.u, &map.v}) {
      if (axis->byColumn) {
        for (int x = 0; x < w; ++x)
          byColumn[x] += axis->table[x];
      } else {
        for (int y = 0; y < h; ++y)
          byRow[y] += axis->table[y];
      }
    }
  };
  std::vector<int> cameraColumn, cameraRow, maskColumn, maskRow;
  split(cameraMap, cameraColumn, cameraRow);
  split(maskMap, maskColumn, maskRow);
  // Which mask rows and columns hold anything at all: one pass over the mask's bits.
  const int mw = mask.width(), mh = mask.height();
  std::vector<std::uint16_t> rowBits(mh, 0), columnBits(mw, 0);
  // Only whether any bit is set matters here, so the bytes' order does not: four texels a 64-bit word, their
  // column bits gathered in words of the same layout and spread out afterwards.
  const int words = mw / 4;
  std::vector<std::uint64_t> columnWords(words, 0);
  for (int v = 0; v < mh; ++v) {
    const std::uint8_t* line = mask.data() + static_cast<std::size_t>(v) * mw * 2;
    std::uint64_t anyWord = 0;
    for (int i = 0; i < words; ++i) {
      std::uint64_t bits;
      std::memcpy(&bits, line + 8 * i, 8);
      anyWord |= bits;
      columnWords[i] |= bits;
    }
    std::uint16_t any = static_cast<std::uint16_t>(anyWord | anyWord >> 16 | anyWord >> 32 | anyWord >> 48);
    for (int u = 4 * words; u < mw; ++u) {
      std::uint16_t bits;
      std::memcpy(&bits, line + 2 * u, 2);
      any |= bits;
      columnBits[u] |= bits;
    }
    rowBits[v] = any;
  }
  for (int i = 0; i < words; ++i)
    std::memcpy(&columnBits[4 * i], &columnWords[i], 8);
  // A mask texel (column u, row v) in a line without bits is clear.
  const auto lineClear = [&](const TexelAxis& axis, bool isU, int at) {
    const int index = isU ? axis.table[at] / 2 : axis.table[at] / (mw * 2);
    return isU ? columnBits[index] == 0 : rowBits[index] == 0;
  };
  struct Run {
    int begin, end, mask;
  };
  std::vector<Run> runs;
  for (int x = 0; x < w; ++x) {
    const bool clear = (maskMap.u.byColumn && lineClear(maskMap.u, true, x)) ||
                       (maskMap.v.byColumn && lineClear(maskMap.v, false, x));
    if (!runs.empty() && runs.back().end == x && runs.back().mask == maskColumn[x])
      runs.back().end = x + 1;
    else if (!clear)
      runs.push_back({x, x + 1, maskColumn[x]});
  }
  const std::array<std::uint8_t, 65536>& weights = HalfWeights();
  const std::uint8_t* cameraBytes = camera.data();
  const std::uint8_t* maskBytes = mask.data();
  const auto weightAt = [&](int offset) {
    std::uint16_t bits;  // stored in the machine's order, as PixelBuffer writes it
    std::memcpy(&bits, maskBytes + offset, 2);
    return weights[bits];
  };
  // Tiles of a block of rows by a group of runs at least kTile columns wide, each tile walked row by row:
  // with the screen turned, neighbouring rows read neighbouring camera and mask columns, and the columns of a
  // tile read only a few image rows, so a tile's image reads stay in the cache and in the same few pages.
  constexpr int kBlock = 16;
  constexpr int kTile = 64;
  std::vector<std::size_t> tileEnds;  // run index after each tile
  for (std::size_t i = 0, tileBegin = 0; i < runs.size(); ++i) {
    if (runs[i].end - runs[tileBegin].begin >= kTile || i + 1 == runs.size()) {
      tileEnds.push_back(i + 1);
      tileBegin = i + 1;
    }
  }
  int bases[kBlock][2];  // mask and camera offsets of the block's live rows
  std::uint8_t* rows[kBlock];
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  for (int y0 = 0; y0 < h; y0 += kBlock) {
    const int yEnd = std::min(y0 + kBlock, h);
    if (renderedRows) {
      std::memcpy(out.data() + static_cast<std::size_t>(y0) * rowBytes,
                  renderedRows + static_cast<std::size_t>(y0) * rowBytes,
                  static_cast<std::size_t>(yEnd - y0) * rowBytes);
    }
    int live = 0;
    for (int y = y0; y < yEnd; ++y) {
      if ((!maskMap.u.byColumn && lineClear(maskMap.u, true, y)) ||
          (!maskMap.v.byColumn && lineClear(maskMap.v, false, y)))
        continue;
      bases[live][0] = maskRow[y];
      bases[live][1] = cameraRow[y];
      rows[live] = out.data() + static_cast<std::size_t>(y) * rowBytes;
      ++live;
    }
    if (live == 0) continue;
    std::size_t tileBegin = 0;
    for (const std::size_t tileEnd : tileEnds) {
      for (int r = 0; r < live; ++r) {
        const std::uint8_t* cameraLine = cameraBytes + bases[r][1];
        std::uint8_t* row = rows[r];
        // Neighbouring runs of the same weight make one span: the camera colour inside a person, a blend
        // at a soft edge, nothing outside.
        int spanBegin = 0, spanEnd = 0, spanWeight = 0;
        const auto drawSpan = [&] {
          if (spanWeight == 255)
            CopyCameraColour(row, cameraLine, cameraColumn.data(), spanBegin, spanEnd);
          else if (spanWeight > 0)
            BlendCameraColour(row, cameraLine, cameraColumn.data(), spanBegin, spanEnd, spanWeight);
        };
        for (std::size_t i = tileBegin; i < tileEnd; ++i) {
          const Run& run = runs[i];
          const int weight = weightAt(bases[r][0] + run.mask);
          if (weight == spanWeight && run.begin == spanEnd) {
            spanEnd = run.end;
            continue;
          }
          drawSpan();
          spanBegin = run.begin;
          spanEnd = run.end;
          spanWeight = weight;
        }
        drawSpan();
      }
      tileBegin = tileEnd;
    }
  }
  return true;
}

}  // namespace

void CpuShaders::OcclusionComposite(const ShaderPassArgs& args) {
  PixelBuffer& out = args.destination.pixels();
  const PixelBuffer* rendered = args.Pixels("_MainTex");
  if (rendered == &out) rendered = nullptr;  // drawn onto itself: the target already holds the picture
  const PixelBuffer* camera = args.Pixels("_CameraTex");
  const PixelBuffer* mask = args.Pixels("_BlurTex");
  const PixelBuffer* depth = args.Pixels("_DilateDepthTex");
  const PixelBuffer* virtualDepth = args.Pixels(kOcclusionVirtualDepth);
  const float ratio = args.Float("_Ratio");
  if (mask && mask->empty()) mask = nullptr;
  // The depth test needs both depths and the scale between them.
  const bool depthTest = depth && !depth->empty() && virtualDepth && !virtualDepth->empty() && ratio > 0.0f;
  if (!camera || camera->empty() || out.empty() || (!mask && !depthTest)) {
    if (rendered) out.CopyFrom(*rendered);
    return;
  }
  const Vector4 colourCrop =
      HasVector(args, "_ColorTransition") ? args.Vector("_ColorTransition") : Vector4(1, 0, 1, 0);
  const Vector4 maskCrop = HasVector(args, "_Transition") ? args.Vector("_Transition") : Vector4(1, 0, 1, 0);
  const float angle = args.Float("_Angle");
  // The pictures turn onto the screen as the engine turns the camera picture (its display transform), by the
  // angle clockwise: at a quarter turn (portrait, a phone's back camera) the screen's top shows the picture's
  // left edge and its right the picture's top.
  const float c = std::cos(angle), sn = std::sin(angle);
  if (!depthTest && CompositeByTables(out, rendered, *camera, *mask, colourCrop, maskCrop, c, sn)) return;
  if (rendered) out.CopyFrom(*rendered);

  Writer writer(out);
  const int w = out.width(), h = out.height();
  for (int y = 0; y < h; ++y) {
    const float t = (y + 0.5f) / h - 0.5f;
    for (int x = 0; x < w; ++x) {
      const float s = (x + 0.5f) / w - 0.5f;
      const Vector2 m = ScreenToTexture(maskCrop, c, sn, s, t);
      float weight = mask ? std::clamp(mask->Sample(m.x, m.y)[0], 0.0f, 1.0f) : 0.0f;
      if (depthTest) {
        // Both as fractions of the far plane; 0 is unknown (no virtual content, nothing measured).
        const float drawnDepth = virtualDepth->Sample(s + 0.5f, t + 0.5f)[0];
        const float realDepth = depth->Sample(m.x, m.y)[0] / ratio;
        if (drawnDepth > 0.0f && realDepth > 0.0f) weight = realDepth < drawnDepth ? 1.0f : 0.0f;
      }
      if (weight <= 0.0f) continue;
      const Vector2 k = ScreenToTexture(colourCrop, c, sn, s, t);
      const Rgba real = camera->Sample(k.x, k.y);
      const Rgba drawn = out.Read(x, y);
      writer.Put(x, y, Mix(drawn, {real[0], real[1], real[2], drawn[3]}, weight));
    }
  }
}

}  // namespace platform::render
