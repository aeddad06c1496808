#include "platform/render/Nv21Background.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>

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
  std::vector<std::uint8_t> source;  // the picture's Y rows, then V/U rows, of the part
  std::vector<std::uint8_t> rgba;    // the part, converted as it lies: c1 - c0 pixels per row
  int draws = 0;                     // targets drawn from the part so far
  // The target drawn from the part, for the tables and the turn it was drawn with (empty when none is kept).
  std::vector<std::uint8_t> screen;
  std::vector<int> screenRows, screenColumns;
  bool screenTurned = false;
};

struct Scratch {
  Visible visible;
  std::vector<int> columns;  // per target column: the part's column (straight) or row (turned) it shows
  std::vector<int> rows;     // per target row: the part's row (straight) or column (turned) it shows
  std::vector<int> firsts;   // the target rows that show another part line than the row before
  std::vector<const std::uint8_t*> lines;  // turned: per target column, the part row it reads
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

bool SamePart(const Visible& v, const std::uint8_t* nv21, int pw, int ph, int c0, int c1, int r0, int r1) {
  if (v.rgba.empty() || v.pw != pw || v.ph != ph || v.c0 != c0 || v.c1 != c1 || v.r0 != r0 || v.r1 != r1)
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

// Converts the part [c0, c1) x [r0, r1) of the picture (even bounds) to RGBA as it lies, into `v`.
void Convert(const std::uint8_t* nv21, int pw, int ph, int c0, int c1, int r0, int r1, Visible& v) {
  v.pw = pw;
  v.ph = ph;
  v.c0 = c0;
  v.c1 = c1;
  v.r0 = r0;
  v.r1 = r1;
  v.draws = 0;
  v.screen.clear();
  CopyPart(nv21, pw, ph, c0, c1, r0, r1, v.source);
  const int width = c1 - c0, height = r1 - r0;
  const std::uint8_t* y = nv21 + static_cast<std::size_t>(r0) * pw + c0;
  const std::uint8_t* vu =
      nv21 + static_cast<std::size_t>(pw) * ph + static_cast<std::size_t>(r0 / 2) * pw + c0;
  // NV21 read as NV12 with the matrix of swapped chroma gives R, G, B, A in memory.
  v.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  libyuv::NV12ToARGBMatrix(y, pw, vu, pw, v.rgba.data(), width * 4, &libyuv::kYvuJPEGConstants, width,
                           height);
}

// Draws the `w` x `h` target from the part. Straight, target row y shows part row rows[y] at part columns
// columns[x]; turned, it shows part column rows[y] at part rows columns[x]. A target row that shows the
// same part line as the row before is a copy of it. The other rows are gathered: straight, each from one
// part row (one copy when the columns run on); turned, each down one part column, without turning the part
// first (a turn would write and read the part once more).
void Render(const Visible& v, bool turned, const std::vector<int>& rows, const std::vector<int>& columns,
            std::vector<int>& firsts, std::vector<const std::uint8_t*>& lines, std::uint8_t* out, int w,
            int h) {
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  const std::size_t partRowPixels = static_cast<std::size_t>(v.c1 - v.c0);
  const std::uint8_t* part = v.rgba.data();
  firsts.clear();
  for (int y = 0; y < h; ++y)
    if (y == 0 || rows[y] != rows[y - 1]) firsts.push_back(y);
  if (!turned) {
    bool run = true;
    for (std::size_t x = 1; x < columns.size() && run; ++x)
      run = columns[x] == columns[0] + static_cast<int>(x);
    for (const int y : firsts) {
      const std::uint8_t* row = part + static_cast<std::size_t>(rows[y]) * partRowPixels * 4;
      std::uint8_t* target = out + static_cast<std::size_t>(y) * rowBytes;
      if (run) {
        std::memcpy(target, row + static_cast<std::size_t>(columns[0]) * 4, rowBytes);
        continue;
      }
      for (int x = 0; x < w; ++x)
        std::memcpy(target + 4 * x, row + static_cast<std::size_t>(columns[x]) * 4, 4);
    }
  } else {
    // Target rows in order, each read down a part column: the part's rows that the first of a run of target
    // rows brings into the cache serve the next ones, whose columns lie beside it.
    lines.resize(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
      lines[x] = part + static_cast<std::size_t>(columns[x]) * partRowPixels * 4;
    for (const int y : firsts) {
      std::uint8_t* target = out + static_cast<std::size_t>(y) * rowBytes;
      const std::size_t offset = static_cast<std::size_t>(rows[y]) * 4;
      for (int x = 0; x < w; ++x)
        std::memcpy(target + 4 * x, lines[x] + offset, 4);
    }
  }
  for (int y = 1; y < h; ++y)
    if (rows[y] == rows[y - 1])
      std::memcpy(out + static_cast<std::size_t>(y) * rowBytes,
                  out + static_cast<std::size_t>(y - 1) * rowBytes, rowBytes);
}

// Draws the target from the part: the kept target when it was drawn with the same tables; the second time
// a part is drawn the target is kept (a picture drawn twice is likely to be drawn again: the phone stands
// still), the first time it is not (a moving phone's pictures are each drawn once).
void DrawPart(Visible& v, bool turned, const std::vector<int>& rows, const std::vector<int>& columns,
              std::vector<int>& firsts, std::vector<const std::uint8_t*>& lines, std::uint8_t* out, int w,
              int h) {
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  const bool kept = !v.screen.empty() && v.screen.size() == bytes && v.screenTurned == turned &&
                    v.screenRows == rows && v.screenColumns == columns;
  ++v.draws;
  if (kept) {
    std::memcpy(out, v.screen.data(), bytes);
    return;
  }
  if (v.draws < 2) {
    Render(v, turned, rows, columns, firsts, lines, out, w, h);
    return;
  }
  v.screen.resize(bytes);
  v.screenRows = rows;
  v.screenColumns = columns;
  v.screenTurned = turned;
  Render(v, turned, rows, columns, firsts, lines, v.screen.data(), w, h);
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
    if (!SamePart(s.visible, nv21, pw, ph, c0, c1, r0, r1)) Convert(nv21, pw, ph, c0, c1, r0, r1, s.visible);
    for (int& c : s.columns)
      c -= c0;
    for (int& r : s.rows)
      r -= r0;
    DrawPart(s.visible, false, s.rows, s.columns, s.firsts, s.lines, out, w, h);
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
  if (!SamePart(s.visible, nv21, pw, ph, c0, c1, r0, r1)) Convert(nv21, pw, ph, c0, c1, r0, r1, s.visible);
  for (int& c : s.columns)
    c -= r0;
  for (int& r : s.rows)
    r -= c0;
  DrawPart(s.visible, true, s.rows, s.columns, s.firsts, s.lines, out, w, h);
  return true;
}

}  // namespace platform::render
