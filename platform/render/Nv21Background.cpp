#include "platform/render/Nv21Background.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/rotate.h>

#include <cstring>
#include <vector>

namespace platform::render {
namespace {

// Truncation equals floor for the coordinates that matter (>= 0); negative ones clamp to 0 either way. The
// same as the general path's, so that both choose the same picture pixel.
int Nearest(float coordinate, int size) {
  const float scaled = coordinate * size;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= static_cast<float>(size)) return size - 1;
  return static_cast<int>(scaled);
}

struct Scratch {
  std::vector<std::uint8_t> rgba;    // one picture row as RGBA
  std::vector<std::uint8_t> planes;  // the turned picture as I420
  std::vector<int> columns;          // per target column: the position in a picture row
  std::vector<int> rows;             // per target row: the picture row
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

bool Contiguous(const std::vector<int>& columns) {
  for (std::size_t x = 1; x < columns.size(); ++x)
    if (columns[x] != columns[0] + static_cast<int>(x)) return false;
  return true;
}

// Target row y shows picture row rows[y] at columns[x]. A row equal to the previous one is copied. When the
// columns are a run that starts on a chroma pair, `convertRun(row, first, count, out)` converts the run
// straight into the target row; otherwise `convertRow(row, scratch)` converts the whole picture row and the
// columns are gathered from it.
template <class ConvertRun, class ConvertRow>
void DrawRows(const std::vector<int>& rows, const std::vector<int>& columns, int rowPixels, std::uint8_t* out,
              int w, int h, ConvertRun convertRun, ConvertRow convertRow,
              std::vector<std::uint8_t>& scratch) {
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  const bool run = Contiguous(columns) && columns[0] % 2 == 0;
  scratch.resize(static_cast<std::size_t>(rowPixels) * 4);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* target = out + static_cast<std::size_t>(y) * rowBytes;
    if (y > 0 && rows[y] == rows[y - 1]) {
      std::memcpy(target, target - rowBytes, rowBytes);
      continue;
    }
    if (run) {
      convertRun(rows[y], columns[0], w, target);
      continue;
    }
    convertRow(rows[y], scratch.data());
    auto* q = reinterpret_cast<std::uint32_t*>(target);
    const auto* p = reinterpret_cast<const std::uint32_t*>(scratch.data());
    for (int x = 0; x < w; ++x)
      std::memcpy(q + x, p + columns[x], 4);
  }
}

}  // namespace

bool Nv21Background::Draw(const std::uint8_t* nv21, int pw, int ph, Uv tl, Uv tr, Uv bl, Uv br,
                          std::uint8_t* out, int w, int h) {
  if (pw <= 0 || ph <= 0 || pw % 2 != 0 || ph % 2 != 0 || w <= 0 || h <= 0) return false;
  // As it is: u follows the target column only, v the target row only.
  const bool straight = tl.u == bl.u && tr.u == br.u && tl.v == tr.v && bl.v == br.v;
  // A quarter turn: u follows the target row only, v the target column only.
  const bool turned = tl.u == tr.u && bl.u == br.u && tl.v == bl.v && tr.v == br.v;
  if (!straight && !turned) return false;
  Scratch& s = ThreadScratch();
  s.columns.resize(static_cast<std::size_t>(w));
  s.rows.resize(static_cast<std::size_t>(h));
  const float invW = 1.0f / w;
  const std::uint8_t* y = nv21;
  const std::uint8_t* vu = nv21 + static_cast<std::size_t>(pw) * ph;
  if (straight) {
    // The general path's coordinates with the parts that vanish left out: the same floats.
    for (int x = 0; x < w; ++x) {
      const float sx = (x + 0.5f) * invW;
      s.columns[x] = Nearest(bl.u + (br.u - bl.u) * sx, pw);
    }
    for (int row = 0; row < h; ++row) {
      const float t = (row + 0.5f) / h;
      s.rows[row] = Nearest(1.0f - (bl.v + (tl.v - bl.v) * t), ph);
    }
    // NV21 read as NV12 with the matrix of swapped chroma gives R, G, B, A in memory.
    auto convertRun = [&](int row, int first, int count, std::uint8_t* target) {
      libyuv::NV12ToARGBMatrix(y + static_cast<std::size_t>(row) * pw + first, pw,
                               vu + static_cast<std::size_t>(row / 2) * pw + first, pw, target, count * 4,
                               &libyuv::kYvuJPEGConstants, count, 1);
    };
    auto convertRow = [&](int row, std::uint8_t* target) { convertRun(row, 0, pw, target); };
    DrawRows(s.rows, s.columns, pw, out, w, h, convertRun, convertRow, s.rgba);
    return true;
  }
  // Turned: the target row reads a picture column, so the picture is turned first, in YUV where it is a
  // third of the bytes. Picture column px(y) and row i(x), as the general path computes them.
  for (int row = 0; row < h; ++row) {
    const float t = (row + 0.5f) / h;
    s.rows[row] = Nearest(bl.u + (tl.u - bl.u) * t, pw);
  }
  for (int x = 0; x < w; ++x) {
    const float sx = (x + 0.5f) * invW;
    s.columns[x] = Nearest(1.0f - (bl.v + (br.v - bl.v) * sx), ph);
  }
  // Turned a quarter clockwise, picture column c is row c read from the bottom up; turned the other way, it
  // is row pw - 1 - c read from the top down. The turn that makes the target row read its picture row
  // forwards is taken, so that rows convert as runs.
  const bool clockwise = w > 1 && s.columns[1] < s.columns[0];
  for (int x = 0; x < w; ++x)
    if (clockwise) s.columns[x] = ph - 1 - s.columns[x];
  if (!clockwise)
    for (int row = 0; row < h; ++row)
      s.rows[row] = pw - 1 - s.rows[row];
  const int tw = ph, th = pw;  // the turned picture
  const std::size_t lumaBytes = static_cast<std::size_t>(tw) * th, chromaBytes = lumaBytes / 4;
  s.planes.resize(lumaBytes + 2 * chromaBytes);
  std::uint8_t* ty = s.planes.data();
  std::uint8_t* tu = ty + lumaBytes;
  std::uint8_t* tv = tu + chromaBytes;
  // NV21 interleaves V before U: read as NV12, its "U" plane is V.
  libyuv::NV12ToI420Rotate(y, pw, vu, pw, ty, tw, tv, tw / 2, tu, tw / 2, pw, ph,
                           clockwise ? libyuv::kRotate90 : libyuv::kRotate270);
  auto convertRun = [&](int row, int first, int count, std::uint8_t* target) {
    const std::size_t chroma = static_cast<std::size_t>(row / 2) * (tw / 2) + first / 2;
    libyuv::J420ToABGR(ty + static_cast<std::size_t>(row) * tw + first, tw, tu + chroma, tw / 2, tv + chroma,
                       tw / 2, target, count * 4, count, 1);
  };
  auto convertRow = [&](int row, std::uint8_t* target) { convertRun(row, 0, tw, target); };
  DrawRows(s.rows, s.columns, tw, out, w, h, convertRun, convertRow, s.rgba);
  return true;
}

}  // namespace platform::render
