#include "platform/render/PanoramicSky.h"

#include <algorithm>
#include <array>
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
  const std::size_t step = BytesPerPixel(picture->format());
  const std::uint8_t* const source = picture->data();
  std::uint8_t* const target = out.data();
  std::array<std::uint8_t, 256> scaled{};
  for (int c = 0; c < 256; ++c)
    scaled[static_cast<std::size_t>(c)] = Scaled(static_cast<std::uint8_t>(c), exposure);
  // Each row in two passes: the picture pixel of every screen pixel (arithmetic only), then the copy. Kept
  // apart, the first pass holds everything in registers: byte stores could alias whatever it reads.
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(w));
  const auto locate = [pw, ph, fpw, fph](float u, float v) {
    if (u < 0.0f) u += 1.0f;
    if (u >= 1.0f) u -= 1.0f;
    const int px = std::min(pw - 1, std::max(0, static_cast<int>(u * fpw)));
    const int py = std::min(ph - 1, std::max(0, static_cast<int>(v * fph)));
    return static_cast<std::uint32_t>(py) * static_cast<std::uint32_t>(pw) + static_cast<std::uint32_t>(px);
  };
  // Inside a cell the picture position steps evenly: in fixed point, with u (within -0.5..1.5) a turn ahead
  // so that it stays positive, and wrapped by subtracting whole turns.
  constexpr int kFraction = 12;
  const auto locateCell = [pw, ph, fpw, fph](std::uint32_t* at, int count, float u, float v, float du,
                                             float dv) {
    // 32 bits hold three turns of a picture up to 170,000 pixels wide with the fraction.
    constexpr float kOne = static_cast<float>(1 << kFraction);
    const std::int32_t turn = pw << kFraction;
    std::int32_t fu = static_cast<std::int32_t>((u + 1.0f) * fpw * kOne);
    std::int32_t fv = static_cast<std::int32_t>(v * fph * kOne);
    const std::int32_t stepU = static_cast<std::int32_t>(du * fpw * kOne);
    const std::int32_t stepV = static_cast<std::int32_t>(dv * fph * kOne);
    const std::int32_t lastRow = ph - 1;
    for (int k = 0; k < count; ++k) {
      std::int32_t x = fu + stepU * k;
      x -= x >= turn ? turn : 0;
      x -= x >= turn ? turn : 0;
      x = std::max(0, x);
      const std::int32_t y = std::min(lastRow, std::max(0, (fv + stepV * k) >> kFraction));
      at[k] = static_cast<std::uint32_t>(y * pw + (x >> kFraction));
    }
  };
  const auto drawRow = [&](int y) {
    if (!fast) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t at = texels[static_cast<std::size_t>(x)];
        const Rgba c = picture->Read(static_cast<int>(at % pw), static_cast<int>(at / pw));
        out.Write(x, y, {c[0] * exposure, c[1] * exposure, c[2] * exposure, 1.0f});
      }
      return;
    }
    const std::uint8_t* const from = source;
    const std::uint32_t* const at = texels.data();
    std::uint8_t* q = target + static_cast<std::size_t>(y) * w * 4;
    if (exposure == 1.0f) {
      for (int x = 0; x < w; ++x, q += 4) {
        const std::uint8_t* p = from + static_cast<std::size_t>(at[x]) * step;
        const std::uint8_t pixel[4] = {p[0], p[1], p[2], 255};
        std::memcpy(q, pixel, 4);
      }
    } else {
      for (int x = 0; x < w; ++x, q += 4) {
        const std::uint8_t* p = from + static_cast<std::size_t>(at[x]) * step;
        const std::uint8_t pixel[4] = {scaled[p[0]], scaled[p[1]], scaled[p[2]], 255};
        std::memcpy(q, pixel, 4);
      }
    }
  };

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
      texels[0] = locate(line[0].u, line[0].v);
    } else {
      for (int i = 0; i + 1 < columns; ++i) {
        const int x0 = gridX(i), x1 = gridX(i + 1);
        const Uv a = line[static_cast<std::size_t>(i)], b = line[static_cast<std::size_t>(i) + 1];
        const float cell = static_cast<float>(std::max(1, x1 - x0));
        const float du = (Nearest(a.u, b.u) - a.u) / cell, dv = (b.v - a.v) / cell;
        // From a start within 0..1, the cell's positions stay within half a turn of it.
        const float startU = a.u - std::floor(a.u);
        // Each cell covers its left grid column up to its right one; the last covers its right one too.
        const int xEnd = i + 2 == columns ? x1 + 1 : x1;
        locateCell(texels.data() + x0, xEnd - x0, startU, a.v, du, dv);
      }
    }
    drawRow(y);
  }
}

}  // namespace platform::render
