#include "platform/render/PanoramicSky.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/render/Material.h"
#include "platform/render/PixelBuffer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderRegistry.h"

namespace platform::render {
namespace {

using platform::engine::Vector3;
using platform::engine::Vector4;

bool Has(const ShaderPassArgs& args, const char* name) {
  return args.material.properties().HasVector(name) || ShaderRegistry::Instance().globals().HasVector(name);
}

Vector3 Direction(const ShaderPassArgs& args, const char* name, const Vector3& fallback) {
  if (!Has(args, name)) return fallback;
  const Vector4 v = args.Vector(name);
  return {v.x, v.y, v.z};
}

float FloatOr(const ShaderPassArgs& args, const char* name, float fallback) {
  const bool has =
      args.material.properties().HasFloat(name) || ShaderRegistry::Instance().globals().HasFloat(name);
  return has ? args.Float(name) : fallback;
}

struct Uv {
  float u, v;
};

// `to` moved by a whole turn, when that brings it within half a turn of `from` (u wraps behind the viewer).
float Nearest(float from, float to) {
  if (to - from > 0.5f) return to - 1.0f;
  if (to - from < -0.5f) return to + 1.0f;
  return to;
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

std::uint8_t Scaled(std::uint8_t channel, float factor) {
  const float v = channel * factor + 0.5f;
  return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

// Fixed-point picture positions: kFraction bits of a picture pixel.
constexpr int kFraction = 12;

// What a cell of screen pixels reads from: the picture, its size in pixels and a whole turn of u in fixed
// point.
struct PictureFrame {
  const std::uint8_t* pixels;
  std::int32_t width;
  std::int32_t lastRow;
  std::int32_t turn;
};

// The picture column of fixed-point u: u lies within -0.5..2.5 turns ahead of the picture's left edge
// (a start within one turn and a cell within half a turn of it), brought into the first turn.
inline std::int32_t Column(std::int32_t u, std::int32_t turn) {
  u -= u >= turn ? turn : 0;
  u -= u >= turn ? turn : 0;
  return std::max(0, u) >> kFraction;
}

inline std::int32_t Row(std::int32_t v, std::int32_t lastRow) {
  return std::min(lastRow, std::max(0, v >> kFraction));
}

// Draws `count` screen pixels from `to` on, the k-th from the picture pixel at fixed-point (u + k du,
// v + k dv). `copy(to, from)` writes one screen pixel from the picture pixel at `from`; `Bytes` is the
// picture's pixel size. Everything is passed by value so that the loop keeps it in registers: the byte
// stores could otherwise alias whatever it reads through references.
template <std::size_t Bytes, class Copy>
inline void DrawCell(std::uint8_t* to, int count, std::int32_t u, std::int32_t v, std::int32_t du,
                     std::int32_t dv, PictureFrame picture, Copy copy) {
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * Bytes;
  const std::int32_t firstRow = Row(v, picture.lastRow);
  // v steps evenly, so a cell whose ends lie on one picture row lies on it throughout (the usual case:
  // a cell spans a picture pixel or less).
  if (firstRow == Row(v + dv * (count - 1), picture.lastRow)) {
    const std::uint8_t* const row = picture.pixels + static_cast<std::size_t>(firstRow) * rowBytes;
    for (int k = 0; k < count; ++k, to += 4, u += du)
      copy(to, row + static_cast<std::size_t>(Column(u, picture.turn)) * Bytes);
    return;
  }
  for (int k = 0; k < count; ++k, to += 4, u += du, v += dv)
    copy(to, picture.pixels + static_cast<std::size_t>(Row(v, picture.lastRow)) * rowBytes +
                 static_cast<std::size_t>(Column(u, picture.turn)) * Bytes);
}

// Alpha of an RGBA32 pixel read as one 32-bit word.
constexpr std::uint32_t kOpaque = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

}  // namespace

void PanoramicSky::Pass(const ShaderPassArgs& args) {
  PixelBuffer& out = args.destination.pixels();
  if (out.empty()) return;
  const PixelBuffer* picture = args.Pixels("_MainTex");
  if (picture == nullptr || picture->empty()) {
    out.Fill({0, 0, 0, 1});
    return;
  }
  // Straight ahead with a 60 degree vertical field of view, for a draw outside a camera.
  const float half = std::tan(30.0f * std::numbers::pi_v<float> / 180.0f);
  const float aspect = static_cast<float>(out.width()) / static_cast<float>(out.height());
  const Vector3 bl = Direction(args, kRayBottomLeft, {-half * aspect, -half, 1.0f});
  const Vector3 br = Direction(args, kRayBottomRight, {half * aspect, -half, 1.0f});
  const Vector3 tl = Direction(args, kRayTopLeft, {-half * aspect, half, 1.0f});
  const Vector3 across = br - bl, up = tl - bl;
  const float turn = FloatOr(args, "_Rotation", 0.0f) / 360.0f;
  const float exposure = FloatOr(args, "_Exposure", 1.0f);

  // The picture coordinates of a direction change smoothly across the screen: they are computed exactly on a
  // grid of kCell pixels and interpolated in between (the wrap of u behind the viewer unwrapped first). A
  // cell spans about a degree or less on a phone-sized screen, which keeps the error within a picture pixel;
  // small screens are computed pixel by pixel. An exact pass per pixel costs five frames' time on a phone.
  const int kCell = std::clamp(std::min(out.width(), out.height()) / 128, 1, 8);
  constexpr float kInvTwoPi = 0.5f / std::numbers::pi_v<float>;
  constexpr float kInvPi = 1.0f / std::numbers::pi_v<float>;
  const int w = out.width(), h = out.height();
  // Grid lines at 0, kCell, 2 kCell, ... and on the last pixel.
  const int columns = (w - 1 + kCell - 1) / kCell + 1, rows = (h - 1 + kCell - 1) / kCell + 1;
  const auto gridX = [&](int i) { return std::min(i * kCell, w - 1); };
  const auto gridY = [&](int j) { return std::min(j * kCell, h - 1); };
  const auto exact = [&](int x, int y) {
    const Vector3 d = bl + across * ((x + 0.5f) / w) + up * ((y + 0.5f) / h);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 0.0f)) return Uv{0.5f, 0.5f};
    float u = 0.5f + std::atan2(d.x, d.z) * kInvTwoPi - turn;
    u -= std::floor(u);
    const float v = 0.5f + std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.y / length))) * kInvPi;
    return Uv{u, v};
  };
  std::vector<Uv> above(static_cast<std::size_t>(columns)), below(above.size()), line(above.size());
  const auto fillGrid = [&](std::vector<Uv>& grid, int j) {
    for (int i = 0; i < columns; ++i)
      grid[static_cast<std::size_t>(i)] = exact(gridX(i), gridY(j));
  };

  const int pw = picture->width(), ph = picture->height();
  const float fpw = static_cast<float>(pw), fph = static_cast<float>(ph);
  const bool fast = out.format() == TextureFormat::RGBA32 &&
                    (picture->format() == TextureFormat::RGBA32 || picture->format() == TextureFormat::RGB24);
  std::array<std::uint8_t, 256> scaled{};
  for (int c = 0; c < 256; ++c)
    scaled[static_cast<std::size_t>(c)] = Scaled(static_cast<std::uint8_t>(c), exposure);
  // 32 bits hold three turns of a picture up to 170,000 pixels wide with the fraction.
  const PictureFrame frame{picture->data(), pw, ph - 1, pw << kFraction};
  // Inside a cell the picture position steps evenly: in fixed point, with u (within -0.5..1.5) a turn ahead
  // so that it stays positive, and wrapped by subtracting whole turns.
  struct Steps {
    std::int32_t u, v, du, dv;
  };
  const auto steps = [fpw, fph](float u, float v, float du, float dv) {
    constexpr float kOne = static_cast<float>(1 << kFraction);
    return Steps{static_cast<std::int32_t>((u + 1.0f) * fpw * kOne),
                 static_cast<std::int32_t>(v * fph * kOne), static_cast<std::int32_t>(du * fpw * kOne),
                 static_cast<std::int32_t>(dv * fph * kOne)};
  };
  // A screen only one pixel wide has no cells: its single column is located directly.
  const auto locate = [pw, ph, fpw, fph](float u, float v) {
    if (u < 0.0f) u += 1.0f;
    if (u >= 1.0f) u -= 1.0f;
    const int px = std::min(pw - 1, std::max(0, static_cast<int>(u * fpw)));
    const int py = std::min(ph - 1, std::max(0, static_cast<int>(v * fph)));
    return static_cast<std::uint32_t>(py) * static_cast<std::uint32_t>(pw) + static_cast<std::uint32_t>(px);
  };
  // One cell of a row: screen pixels x0 .. xEnd - 1 from the picture position `at` on.
  const auto drawCell = [&](int y, int x0, int count, const Steps& at) {
    std::uint8_t* const to = out.data() + (static_cast<std::size_t>(y) * w + x0) * 4;
    if (picture->format() == TextureFormat::RGBA32) {
      if (exposure == 1.0f) {
        DrawCell<4>(to, count, at.u, at.v, at.du, at.dv, frame, [](std::uint8_t* q, const std::uint8_t* p) {
          std::uint32_t pixel;
          std::memcpy(&pixel, p, 4);
          pixel |= kOpaque;
          std::memcpy(q, &pixel, 4);
        });
        return;
      }
      DrawCell<4>(to, count, at.u, at.v, at.du, at.dv, frame,
                  [table = scaled.data()](std::uint8_t* q, const std::uint8_t* p) {
                    const std::uint8_t pixel[4] = {table[p[0]], table[p[1]], table[p[2]], 255};
                    std::memcpy(q, pixel, 4);
                  });
      return;
    }
    DrawCell<3>(to, count, at.u, at.v, at.du, at.dv, frame,
                [table = scaled.data()](std::uint8_t* q, const std::uint8_t* p) {
                  const std::uint8_t pixel[4] = {table[p[0]], table[p[1]], table[p[2]], 255};
                  std::memcpy(q, pixel, 4);
                });
  };
  // Other formats go through the pixel reader and writer, one picture pixel at a time.
  const auto drawSlowly = [&](int y, int x0, int count, Steps at) {
    for (int k = 0; k < count; ++k, at.u += at.du, at.v += at.dv) {
      const Rgba c = picture->Read(Column(at.u, frame.turn), Row(at.v, frame.lastRow));
      out.Write(x0 + k, y, {c[0] * exposure, c[1] * exposure, c[2] * exposure, 1.0f});
    }
  };
  const auto drawTexel = [&](int y, std::uint32_t at) {
    const Rgba c = picture->Read(static_cast<int>(at % pw), static_cast<int>(at / pw));
    if (!fast) {
      out.Write(0, y, {c[0] * exposure, c[1] * exposure, c[2] * exposure, 1.0f});
      return;
    }
    // The fast formats read back exactly; the exposure table rounds as the cells do.
    const std::size_t bytes = BytesPerPixel(picture->format());
    const std::uint8_t* p = picture->data() + static_cast<std::size_t>(at) * bytes;
    const std::uint8_t pixel[4] = {scaled[p[0]], scaled[p[1]], scaled[p[2]], 255};
    std::memcpy(out.data() + static_cast<std::size_t>(y) * w * 4, pixel, 4);
  };

  // A whole cell's steps are a multiplication by its inverse width when that is exact (a power of two: the
  // cells of a phone-sized screen), the same numbers as the division.
  const float inverseCell = 1.0f / static_cast<float>(kCell);
  const bool exactInverse = (kCell & (kCell - 1)) == 0;

  int j = 0;  // the grid row at or below y
  fillGrid(above, 0);
  fillGrid(below, std::min(1, rows - 1));
  for (int y = 0; y < h; ++y) {
    while (j + 1 < rows - 1 && y > gridY(j + 1)) {
      ++j;
      std::swap(above, below);
      fillGrid(below, j + 1);
    }
    const int y0 = gridY(j), y1 = gridY(std::min(j + 1, rows - 1));
    const float t = y1 > y0 ? static_cast<float>(y - y0) / static_cast<float>(y1 - y0) : 0.0f;
    for (std::size_t i = 0; i < line.size(); ++i)
      line[i] = {Lerp(above[i].u, Nearest(above[i].u, below[i].u), t), Lerp(above[i].v, below[i].v, t)};
    if (columns == 1) {
      drawTexel(y, locate(line[0].u, line[0].v));
      continue;
    }
    for (int i = 0; i + 1 < columns; ++i) {
      const int x0 = gridX(i), x1 = gridX(i + 1);
      const Uv a = line[static_cast<std::size_t>(i)], b = line[static_cast<std::size_t>(i) + 1];
      const float toU = Nearest(a.u, b.u) - a.u, toV = b.v - a.v;
      float du, dv;
      if (x1 - x0 == kCell && exactInverse) {
        du = toU * inverseCell;
        dv = toV * inverseCell;
      } else {
        const float cell = static_cast<float>(std::max(1, x1 - x0));
        du = toU / cell;
        dv = toV / cell;
      }
      // From a start within 0..1, the cell's positions stay within half a turn of it (a.u lies within
      // -0.5..1.5: this is a.u - floor(a.u)).
      const float startU = a.u < 0.0f ? a.u + 1.0f : a.u >= 1.0f ? a.u - 1.0f : a.u;
      // Each cell covers its left grid column up to its right one; the last covers its right one too.
      const int xEnd = i + 2 == columns ? x1 + 1 : x1;
      const Steps at = steps(startU, a.v, du, dv);
      if (fast)
        drawCell(y, x0, xEnd - x0, at);
      else
        drawSlowly(y, x0, xEnd - x0, at);
    }
  }
}

}  // namespace platform::render
