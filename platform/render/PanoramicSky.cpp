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

std::uint8_t Scaled(std::uint8_t channel, float factor) {
  const float v = channel * factor + 0.5f;
  return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

// Picture positions in fixed point: kFraction bits of a picture pixel, in 64 bits, so that three turns of
// any picture fit with a fraction fine enough to step across a screen row without drifting.
constexpr int kFraction = 32;
using Fixed = std::int64_t;

Fixed ToFixed(double pixels) {
  return static_cast<Fixed>(std::floor(pixels * static_cast<double>(Fixed{1} << kFraction)));
}

// What a cell of screen pixels reads from: the picture, its last row and a whole turn of u in fixed point.
struct PictureFrame {
  const std::uint8_t* pixels;
  std::size_t rowBytes;
  Fixed lastRow;
  Fixed turn;
};

// The picture column of fixed-point u: u lies within 0.5..2.5 turns ahead of the picture's left edge (a
// start a turn ahead and a cell within half a turn of it), brought into the first turn.
inline std::size_t Column(Fixed u, Fixed turn) {
  u -= u >= turn ? turn : 0;
  u -= u >= turn ? turn : 0;
  return static_cast<std::size_t>(std::max<Fixed>(0, u) >> kFraction);
}

inline std::size_t Row(Fixed v, Fixed lastRow) {
  return static_cast<std::size_t>(std::min(lastRow, std::max<Fixed>(0, v >> kFraction)));
}

// Where a cell starts and how it steps from one screen pixel to the next, in fixed-point picture pixels.
struct Steps {
  Fixed u, v, du, dv;
};

// Draws `count` screen pixels from `to` on, the k-th from the picture pixel at (u + k du, v + k dv).
// `copy(to, from)` writes one screen pixel from the picture pixel at `from`; `Bytes` is the picture's pixel
// size. Everything is passed by value so that the loop keeps it in registers: the byte stores could
// otherwise alias whatever it reads through references.
template <std::size_t Bytes, class Copy>
inline void DrawCell(std::uint8_t* to, int count, Steps at, PictureFrame picture, Copy copy) {
  const std::size_t firstRow = Row(at.v, picture.lastRow);
  const Fixed lastU = at.u + at.du * (count - 1);
  Fixed u = at.u;
  // u and v step evenly, so a cell whose ends lie on one picture row and within one turn of u lies so
  // throughout: the usual case (a cell spans a picture pixel or a few), which needs no wrap nor clamp.
  if (firstRow == Row(at.v + at.dv * (count - 1), picture.lastRow)) {
    const std::uint8_t* const row = picture.pixels + firstRow * picture.rowBytes;
    if (std::min(u, lastU) >= picture.turn && std::max(u, lastU) < 2 * picture.turn) {
      for (u -= picture.turn; count > 0; --count, to += 4, u += at.du)
        copy(to, row + static_cast<std::size_t>(u >> kFraction) * Bytes);
      return;
    }
    for (int k = 0; k < count; ++k, to += 4, u += at.du)
      copy(to, row + Column(u, picture.turn) * Bytes);
    return;
  }
  Fixed v = at.v;
  for (int k = 0; k < count; ++k, to += 4, u += at.du, v += at.dv)
    copy(to, picture.pixels + Row(v, picture.lastRow) * picture.rowBytes + Column(u, picture.turn) * Bytes);
}

// Alpha of an RGBA32 pixel read as one 32-bit word.
constexpr std::uint32_t kOpaque = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

// An RGBA32 picture pixel as it is, made opaque.
struct CopyOpaque {
  void operator()(std::uint8_t* to, const std::uint8_t* from) const {
    std::uint32_t pixel;
    std::memcpy(&pixel, from, 4);
    pixel |= kOpaque;
    std::memcpy(to, &pixel, 4);
  }
};

// An RGBA32 or RGB24 picture pixel through the exposure's table of channel values, made opaque.
struct CopyExposed {
  const std::uint8_t* table;
  void operator()(std::uint8_t* to, const std::uint8_t* from) const {
    const std::uint8_t pixel[4] = {table[from[0]], table[from[1]], table[from[2]], 255};
    std::memcpy(to, pixel, 4);
  }
};

// How a screen row splits into cells between grid columns.
struct RowPlan {
  int width;      // screen pixels
  int columns;    // grid columns: at 0, cell, 2 cell, ... and on the last pixel
  int cell;       // grid spacing, a power of two
  int cellShift;  // its logarithm
  Fixed turn;
  Fixed halfTurn;
};

// Calls `draw(x0, count, steps)` for each cell of a screen row, from the picture positions of the grid
// columns on that row (u unwrapped down the band, within -0.5..1.5 turns).
template <class Draw>
inline void ForEachCell(RowPlan plan, const Fixed* lineU, const Fixed* lineV, Draw draw) {
  // u of a cell's left column brought within the first turn and then a turn ahead, so that it stays
  // positive across the cell.
  const auto start = [turn = plan.turn](Fixed u) {
    if (u < 0) u += turn;
    if (u >= turn) u -= turn;
    return u + turn;
  };
  if (plan.columns == 1) {
    draw(0, 1, Steps{start(lineU[0]), lineV[0], 0, 0});
    return;
  }
  // A whole cell's step is a shift; the last, narrower one of a row divides.
  const auto perPixel = [plan](Fixed span, int width) {
    return width == plan.cell ? span >> plan.cellShift : span / width;
  };
  for (int i = 0; i + 1 < plan.columns; ++i) {
    const int x0 = i * plan.cell, x1 = std::min(x0 + plan.cell, plan.width - 1);
    const Fixed leftU = lineU[i], leftV = lineV[i];
    // The right column's u within half a turn of the left one's (u wraps behind the viewer).
    Fixed acrossU = lineU[i + 1] - leftU;
    if (acrossU > plan.halfTurn) acrossU -= plan.turn;
    if (acrossU < -plan.halfTurn) acrossU += plan.turn;
    // Each cell covers its left grid column up to its right one; the last covers its right one too.
    const int xEnd = i + 2 == plan.columns ? x1 + 1 : x1;
    draw(x0, xEnd - x0,
         Steps{start(leftU), leftV, perPixel(acrossU, x1 - x0), perPixel(lineV[i + 1] - leftV, x1 - x0)});
  }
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
  // grid of kCell pixels and interpolated in between (the wrap of u behind the viewer unwrapped first), by
  // integer steps: down each grid column from one screen row to the next, then across each cell. A cell
  // spans about a degree or less on a phone-sized screen, which keeps the error within a picture pixel;
  // small screens are computed pixel by pixel. An exact pass per pixel costs five frames' time on a phone.
  // kCell is a power of two, so that a cell's step is a shift.
  const int kCell = static_cast<int>(
      std::bit_floor(static_cast<unsigned>(std::clamp(std::min(out.width(), out.height()) / 128, 1, 8))));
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
  std::vector<Uv> above(static_cast<std::size_t>(columns)), below(above.size());
  const auto fillGrid = [&](std::vector<Uv>& grid, int j) {
    for (int i = 0; i < columns; ++i)
      grid[static_cast<std::size_t>(i)] = exact(gridX(i), gridY(j));
  };

  const int pw = picture->width(), ph = picture->height();
  const bool fast = out.format() == TextureFormat::RGBA32 &&
                    (picture->format() == TextureFormat::RGBA32 || picture->format() == TextureFormat::RGB24);
  std::array<std::uint8_t, 256> scaled{};
  for (int c = 0; c < 256; ++c)
    scaled[static_cast<std::size_t>(c)] = Scaled(static_cast<std::uint8_t>(c), exposure);
  const Fixed turnFixed = Fixed{pw} << kFraction, halfTurn = turnFixed / 2;
  const PictureFrame frame{picture->data(), picture->rowBytes(), Fixed{ph - 1}, turnFixed};

  // The picture position of every grid column on the current screen row, stepped down the band between two
  // grid rows (u unwrapped from the band's top), and the step from one row to the next.
  const std::size_t count = static_cast<std::size_t>(columns);
  std::vector<Fixed> lineU(count), lineV(count), downU(count), downV(count);
  const auto startBand = [&](int j) {
    const double height = std::max(1, gridY(std::min(j + 1, rows - 1)) - gridY(j));
    for (std::size_t i = 0; i < count; ++i) {
      const Uv a = above[i], b = below[i];
      lineU[i] = ToFixed(static_cast<double>(a.u) * pw);
      lineV[i] = ToFixed(static_cast<double>(a.v) * ph);
      downU[i] = ToFixed((static_cast<double>(Nearest(a.u, b.u)) - a.u) * pw / height);
      downV[i] = ToFixed((static_cast<double>(b.v) - a.v) * ph / height);
    }
  };

  const RowPlan plan{w, columns, kCell, std::countr_zero(static_cast<unsigned>(kCell)), turnFixed, halfTurn};
  const bool exposed = exposure != 1.0f || picture->format() != TextureFormat::RGBA32;
  // Other formats go through the pixel reader and writer.
  const auto drawSlowly = [&](int y) {
    ForEachCell(plan, lineU.data(), lineV.data(), [&](int x0, int n, Steps at) {
      for (int k = 0; k < n; ++k, at.u += at.du, at.v += at.dv) {
        const Rgba c = picture->Read(static_cast<int>(Column(at.u, frame.turn)),
                                     static_cast<int>(Row(at.v, frame.lastRow)));
        out.Write(x0 + k, y, {c[0] * exposure, c[1] * exposure, c[2] * exposure, 1.0f});
      }
    });
  };
  // The row's cells with the picture's pixel size and copy fixed, so that a cell's loop is all there is.
  const auto drawRow = [&](int y) {
    std::uint8_t* const row = out.data() + static_cast<std::size_t>(y) * w * 4;
    if (!fast) {
      drawSlowly(y);
    } else if (!exposed) {
      ForEachCell(plan, lineU.data(), lineV.data(), [row, frame](int x0, int n, const Steps& at) {
        DrawCell<4>(row + static_cast<std::size_t>(x0) * 4, n, at, frame, CopyOpaque{});
      });
    } else if (picture->format() == TextureFormat::RGBA32) {
      ForEachCell(plan, lineU.data(), lineV.data(), [row, frame, &scaled](int x0, int n, const Steps& at) {
        DrawCell<4>(row + static_cast<std::size_t>(x0) * 4, n, at, frame, CopyExposed{scaled.data()});
      });
    } else {
      ForEachCell(plan, lineU.data(), lineV.data(), [row, frame, &scaled](int x0, int n, const Steps& at) {
        DrawCell<3>(row + static_cast<std::size_t>(x0) * 4, n, at, frame, CopyExposed{scaled.data()});
      });
    }
  };

  int j = 0;  // the band of grid rows j, j + 1 that y lies in
  fillGrid(above, 0);
  fillGrid(below, std::min(1, rows - 1));
  startBand(0);
  for (int y = 0; y < h; ++y) {
    if (j + 1 < rows - 1 && y >= gridY(j + 1)) {
      ++j;
      std::swap(above, below);
      fillGrid(below, j + 1);
      startBand(j);
    }
    drawRow(y);
    for (std::size_t i = 0; i < count; ++i) {
      lineU[i] += downU[i];
      lineV[i] += downV[i];
    }
  }
}

}  // namespace platform::render
