#include "platform/render/Nv21Background.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/rotate.h>

#include <algorithm>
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

// The part of the picture the target shows, converted to RGBA once and kept with the picture bytes it was
// converted from, so that a picture drawn again unchanged (another frame of a still picture) is not converted
// again; and, once a part has been drawn twice, the target as drawn from it, for the target's tables, so that
// from the third time on the target is one copy.
struct Visible {
  int pw = 0, ph = 0;                // the picture's size
  int c0 = 0, c1 = 0;                // picture columns [c0, c1), both even
  int r0 = 0, r1 = 0;                // picture rows [r0, r1), both even
  int turn = 0;                      // 0 as it is, 1 a quarter clockwise, -1 a quarter the other way
  std::vector<std::uint8_t> source;  // the picture's Y rows, then V/U rows, of the part
  std::vector<std::uint8_t> rgba;    // the part, converted and turned: rowPixels per row
  int rowPixels = 0;
  int draws = 0;  // targets drawn from the part so far
  // The target drawn from the part, for the tables and the turn it was drawn with (empty when none is kept).
  std::vector<std::uint8_t> screen;
  std::vector<int> screenRows, screenColumns;
};

struct Scratch {
  Visible visible;
  std::vector<std::uint8_t> planes;  // the turned part as I420
  std::vector<int> columns;          // per target column: the position in a row of the kept part
  std::vector<int> rows;             // per target row: the row of the kept part
  std::vector<int> firsts;           // the target rows that show another part row than the row before
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// The picture bytes of columns [c0, c1) of rows [r0, r1) and of their chroma rows, back to back.
void CopyPart(const std::uint8_t* nv21, int pw, int ph, int c0, int c1, int r0, int r1,
              std::vector<std::uint8_t>& out) {
  const std::size_t width = static_cast<std::size_t>(c1 - c0);
  const int chromaRows = (r1 - r0) / 2;
  out.resize(width * static_cast<std::size_t>(r1 - r0 + chromaRows));
  std::uint8_t* q = out.data();
  for (int r = r0; r < r1; ++r, q += width)
    std::memcpy(q, nv21 + static_cast<std::size_t>(r) * pw + c0, width);
  const std::uint8_t* vu = nv21 + static_cast<std::size_t>(pw) * ph;
  for (int r = r0 / 2; r < r1 / 2; ++r, q += width)
    std::memcpy(q, vu + static_cast<std::size_t>(r) * pw + c0, width);
}

bool SamePart(const Visible& v, const std::uint8_t* nv21, int pw, int ph, int c0, int c1, int r0, int r1,
              int turn) {
  if (v.rgba.empty() || v.pw != pw || v.ph != ph || v.c0 != c0 || v.c1 != c1 || v.r0 != r0 || v.r1 != r1 ||
      v.turn != turn)
    return false;
  const std::size_t width = static_cast<std::size_t>(c1 - c0);
  const std::uint8_t* q = v.source.data();
  for (int r = r0; r < r1; ++r, q += width)
    if (std::memcmp(q, nv21 + static_cast<std::size_t>(r) * pw + c0, width) != 0) return false;
  const std::uint8_t* vu = nv21 + static_cast<std::size_t>(pw) * ph;
  for (int r = r0 / 2; r < r1 / 2; ++r, q += width)
    if (std::memcmp(q, vu + static_cast<std::size_t>(r) * pw + c0, width) != 0) return false;
  return true;
}

// Converts the part [c0, c1) x [r0, r1) of the picture (even bounds) to RGBA, turned by `turn`, into `v`.
void Convert(const std::uint8_t* nv21, int pw, int ph, int c0, int c1, int r0, int r1, int turn,
             std::vector<std::uint8_t>& planes, Visible& v) {
  v.pw = pw;
  v.ph = ph;
  v.c0 = c0;
  v.c1 = c1;
  v.r0 = r0;
  v.r1 = r1;
  v.turn = turn;
  v.draws = 0;
  v.screen.clear();
  CopyPart(nv21, pw, ph, c0, c1, r0, r1, v.source);
  const int width = c1 - c0, height = r1 - r0;
  const std::uint8_t* y = nv21 + static_cast<std::size_t>(r0) * pw + c0;
  const std::uint8_t* vu =
      nv21 + static_cast<std::size_t>(pw) * ph + static_cast<std::size_t>(r0 / 2) * pw + c0;
  if (turn == 0) {
    // NV21 read as NV12 with the matrix of swapped chroma gives R, G, B, A in memory.
    v.rowPixels = width;
    v.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    libyuv::NV12ToARGBMatrix(y, pw, vu, pw, v.rgba.data(), width * 4, &libyuv::kYvuJPEGConstants, width,
                             height);
    return;
  }
  // Turned in YUV, where it is a third of the bytes, then converted, so that the target's rows read the
  // part's rows in order. NV21 interleaves V before U: read as NV12, its "U" plane is V.
  const int tw = height, th = width;  // the turned part
  const std::size_t lumaBytes = static_cast<std::size_t>(tw) * th;
  const std::size_t chromaBytes = static_cast<std::size_t>(tw / 2) * (th / 2);
  planes.resize(lumaBytes + 2 * chromaBytes);
  std::uint8_t* ty = planes.data();
  std::uint8_t* tu = ty + lumaBytes;
  std::uint8_t* tv = tu + chromaBytes;
  const int chromaStride = tw / 2;
  libyuv::NV12ToI420Rotate(y, pw, vu, pw, ty, tw, tv, chromaStride, tu, chromaStride, width, height,
                           turn > 0 ? libyuv::kRotate90 : libyuv::kRotate270);
  v.rowPixels = tw;
  v.rgba.resize(static_cast<std::size_t>(tw) * th * 4);
  libyuv::J420ToABGR(ty, tw, tu, chromaStride, tv, chromaStride, v.rgba.data(), tw * 4, tw, th);
}

// Draws the `w` x `h` target from the kept part: target row y shows part row rows[y] at columns[x]. A target
// row that shows the same part row as the row before is a copy of it; the others are one copy when the
// columns run on, else gathered pixel by pixel.
void Render(const Visible& v, const std::vector<int>& rows, const std::vector<int>& columns,
            std::vector<int>& firsts, std::uint8_t* out, int w, int h) {
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  const std::size_t partRowBytes = static_cast<std::size_t>(v.rowPixels) * 4;
  firsts.clear();
  for (int y = 0; y < h; ++y)
    if (y == 0 || rows[y] != rows[y - 1]) firsts.push_back(y);
  bool run = true;
  for (std::size_t x = 1; x < columns.size() && run; ++x)
    run = columns[x] == columns[0] + static_cast<int>(x);
  for (const int y : firsts) {
    const std::uint8_t* row = v.rgba.data() + static_cast<std::size_t>(rows[y]) * partRowBytes;
    std::uint8_t* target = out + static_cast<std::size_t>(y) * rowBytes;
    if (run) {
      std::memcpy(target, row + static_cast<std::size_t>(columns[0]) * 4, rowBytes);
      continue;
    }
    for (int x = 0; x < w; ++x)
      std::memcpy(target + 4 * x, row + static_cast<std::size_t>(columns[x]) * 4, 4);
  }
  for (int y = 1; y < h; ++y)
    if (rows[y] == rows[y - 1])
      std::memcpy(out + static_cast<std::size_t>(y) * rowBytes,
                  out + static_cast<std::size_t>(y - 1) * rowBytes, rowBytes);
}

// Draws the target from the part: the kept target when it was drawn with the same tables; the second time
// a part is drawn the target is kept (a picture drawn twice is likely to be drawn again: the phone stands
// still), the first time it is not (a moving phone's pictures are each drawn once).
void DrawPart(Visible& v, const std::vector<int>& rows, const std::vector<int>& columns,
              std::vector<int>& firsts, std::uint8_t* out, int w, int h) {
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  const bool kept =
      !v.screen.empty() && v.screen.size() == bytes && v.screenRows == rows && v.screenColumns == columns;
  ++v.draws;
  if (kept) {
    std::memcpy(out, v.screen.data(), bytes);
    return;
  }
  if (v.draws < 2) {
    Render(v, rows, columns, firsts, out, w, h);
    return;
  }
  v.screen.resize(bytes);
  v.screenRows = rows;
  v.screenColumns = columns;
  Render(v, rows, columns, firsts, v.screen.data(), w, h);
  std::memcpy(out, v.screen.data(), bytes);
}

// The range [lo, hi) of the values a table holds, widened to whole chroma pairs (both ends even; the
// picture's sizes are even, so it stays inside).
std::pair<int, int> Span(const std::vector<int>& values) {
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  return {*lo & ~1, (*hi + 2) & ~1};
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
  if (straight) {
    // The general path's coordinates with the parts that vanish left out: the same floats. Picture column
    // per target column, picture row per target row.
    for (int x = 0; x < w; ++x) {
      const float sx = (x + 0.5f) * invW;
      s.columns[x] = Nearest(bl.u + (br.u - bl.u) * sx, pw);
    }
    for (int row = 0; row < h; ++row) {
      const float t = (row + 0.5f) / h;
      s.rows[row] = Nearest(1.0f - (bl.v + (tl.v - bl.v) * t), ph);
    }
    const auto [c0, c1] = Span(s.columns);
    const auto [r0, r1] = Span(s.rows);
    if (!SamePart(s.visible, nv21, pw, ph, c0, c1, r0, r1, 0))
      Convert(nv21, pw, ph, c0, c1, r0, r1, 0, s.planes, s.visible);
    for (int& c : s.columns)
      c -= c0;
    for (int& r : s.rows)
      r -= r0;
    DrawPart(s.visible, s.rows, s.columns, s.firsts, out, w, h);
    return true;
  }
  // Turned: the target row reads a picture column, and the target column a picture row, as the general path
  // computes them.
  for (int row = 0; row < h; ++row) {
    const float t = (row + 0.5f) / h;
    s.rows[row] = Nearest(bl.u + (tl.u - bl.u) * t, pw);
  }
  for (int x = 0; x < w; ++x) {
    const float sx = (x + 0.5f) * invW;
    s.columns[x] = Nearest(1.0f - (bl.v + (br.v - bl.v) * sx), ph);
  }
  const auto [c0, c1] = Span(s.rows);     // picture columns shown
  const auto [r0, r1] = Span(s.columns);  // picture rows shown
  // Turned a quarter clockwise, picture column c is row c - c0 of the turned part read from the bottom up;
  // turned the other way, it is row c1 - 1 - c read from the top down. The turn that makes the target row
  // read its row forwards is taken, so that rows copy as runs.
  const bool clockwise = w > 1 && s.columns[1] < s.columns[0];
  const int turn = clockwise ? 1 : -1;
  if (!SamePart(s.visible, nv21, pw, ph, c0, c1, r0, r1, turn))
    Convert(nv21, pw, ph, c0, c1, r0, r1, turn, s.planes, s.visible);
  for (int x = 0; x < w; ++x)
    s.columns[x] = clockwise ? r1 - 1 - s.columns[x] : s.columns[x] - r0;
  for (int row = 0; row < h; ++row)
    s.rows[row] = clockwise ? s.rows[row] - c0 : c1 - 1 - s.rows[row];
  DrawPart(s.visible, s.rows, s.columns, s.firsts, out, w, h);
  return true;
}

}  // namespace platform::render
