#include "platform/render/Nv21Background.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/rotate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VESSA_NV21_SHUFFLE 1
#endif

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

// The part of the picture the target shows, kept with the picture bytes it came from (and, turned, as I420
// planes turned once), so that a picture drawn again unchanged (another frame of a still picture) is not
// turned again; and, once a part has been drawn twice, either the target as drawn from it, for the target's
// tables, so that from the third time on the target is one copy, or (a part much smaller than the target)
// the part converted to RGBA, from which the target is drawn again without converting. Until then rows are
// converted to RGBA one at a time as the target is drawn, so no converted copy of the whole part goes
// through memory.
struct Visible {
  bool valid = false;
  int pw = 0, ph = 0;                // the picture's size
  int c0 = 0, c1 = 0;                // picture columns [c0, c1), both even
  int r0 = 0, r1 = 0;                // picture rows [r0, r1), both even
  int turn = 0;                      // 0 as it is, 1 a quarter clockwise, -1 a quarter the other way
  std::vector<std::uint8_t> source;  // the picture's Y rows, then V/U rows, of the part (c1 - c0 a row)
  std::vector<std::uint8_t> planes;  // turned: the part as I420, rowPixels luma a row
  int rowPixels = 0;                 // pixels in a row of the part as the target reads it
  int partRows = 0;                  // and its rows
  int draws = 0;                     // targets drawn from the part so far
  // The target drawn from the part, for the tables and the turn it was drawn with (empty when none is kept).
  std::vector<std::uint8_t> screen;
  std::vector<int> screenRows, screenColumns;
  // The whole part as RGBA, rowPixels * 4 bytes a row, when it is kept instead of the target (else empty).
  std::vector<std::uint8_t> converted;
};

// Per group of eight target pixels, the first of eight neighbouring part pixels they read and which of them
// each reads: a scaled row is then one permute (AVX2) per eight pixels instead of a copy per pixel.
struct Groups {
  bool usable = false;
  std::vector<int> first;
  std::vector<std::array<int, 8>> lanes;  // the part pixel each target pixel of the group takes, from first
};

struct Scratch {
  Visible visible;
  std::vector<int> columns;         // per target column: the position in a row of the kept part
  std::vector<int> rows;            // per target row: the row of the kept part
  std::vector<std::uint8_t> line;   // one part row, converted
  std::vector<std::uint8_t> drawn;  // one target row, drawn
  Groups groups;
};

// Process-wide: each thread's scratch, written before each use.
Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// The picture bytes of columns [c0, c1) of rows [r0, r1) and of their chroma rows, back to back, into
// `v.source`; true when they were already there (the same part of an unchanged picture). The rows are
// compared up to the first that differs and copied from there on, so a changed picture is read once.
bool KeepPart(Visible& v, const std::uint8_t* nv21, int pw, int ph, int c0, int c1, int r0, int r1,
              int turn) {
  const std::size_t width = static_cast<std::size_t>(c1 - c0);
  const int lumaRows = r1 - r0, chromaRows = (r1 - r0) / 2;
  bool same = v.valid && v.pw == pw && v.ph == ph && v.c0 == c0 && v.c1 == c1 && v.r0 == r0 && v.r1 == r1 &&
              v.turn == turn;
  v.valid = false;
  v.pw = pw;
  v.ph = ph;
  v.c0 = c0;
  v.c1 = c1;
  v.r0 = r0;
  v.r1 = r1;
  v.turn = turn;
  v.source.resize(width * static_cast<std::size_t>(lumaRows + chromaRows));
  std::uint8_t* q = v.source.data();
  const std::uint8_t* vu = nv21 + static_cast<std::size_t>(pw) * ph;
  for (int i = 0; i < lumaRows + chromaRows; ++i, q += width) {
    const std::uint8_t* p = i < lumaRows ? nv21 + static_cast<std::size_t>(r0 + i) * pw + c0
                                         : vu + static_cast<std::size_t>(r0 / 2 + i - lumaRows) * pw + c0;
    if (same && std::memcmp(q, p, width) == 0) continue;
    same = false;
    std::memcpy(q, p, width);
  }
  return same;
}

// libyuv converts a row in blocks of 16 pixels and the last, shorter block of a row through a copy of its
// own, which for a 180-pixel row costs about half as much again as the whole row. The turned planes keep
// this many bytes past their end, so that a row read at the next multiple of 16 stays inside them.
constexpr int kConvertBlock = 16;

// Turns the kept part (a quarter turn) in YUV, where it is a third of the bytes, so that the target's rows
// read the part's rows in order. NV21 interleaves V before U: read as NV12, its "U" plane is V.
void TurnPart(Visible& v) {
  const int width = v.c1 - v.c0, height = v.r1 - v.r0;
  v.rowPixels = height;
  v.partRows = width;
  if (v.turn == 0) {
    v.rowPixels = width;
    v.partRows = height;
    v.planes.clear();
    return;
  }
  const int tw = height, th = width;
  const std::size_t lumaBytes = static_cast<std::size_t>(tw) * th;
  const std::size_t chromaBytes = static_cast<std::size_t>(tw / 2) * (th / 2);
  v.planes.resize(lumaBytes + 2 * chromaBytes + kConvertBlock);
  std::uint8_t* ty = v.planes.data();
  std::uint8_t* tu = ty + lumaBytes;
  std::uint8_t* tv = tu + chromaBytes;
  const int chromaStride = tw / 2;
  const std::uint8_t* y = v.source.data();
  const std::uint8_t* vu = y + static_cast<std::size_t>(width) * height;
  libyuv::NV12ToI420Rotate(y, width, vu, width, ty, tw, tv, chromaStride, tu, chromaStride, width, height,
                           v.turn > 0 ? libyuv::kRotate90 : libyuv::kRotate270);
}

// `count` rows of the turned part from row k, row k + dir * i being the i-th (dir 1 or -1; with count > 1
// and dir 1, k is even, with dir -1 odd, so that the two rows of a chroma row are read together), pixels
// [x, x + width) of each, as RGBA (R, G, B, A in memory) into `out`, `stride` bytes a row.
void ConvertTurnedRows(const Visible& v, int k, int dir, int count, int x, int width, std::uint8_t* out,
                       int stride) {
  const int n = v.rowPixels;
  const std::size_t lumaBytes = static_cast<std::size_t>(n) * v.partRows;
  const std::size_t chromaBytes = static_cast<std::size_t>(n / 2) * (v.partRows / 2);
  const int chromaStride = n / 2;
  const std::uint8_t* y = v.planes.data() + static_cast<std::size_t>(k) * n + x;
  const std::uint8_t* u =
      v.planes.data() + lumaBytes + static_cast<std::size_t>(k / 2) * chromaStride + x / 2;
  const std::uint8_t* vv = u + chromaBytes;
  libyuv::J420ToABGR(y, dir * n, u, dir * chromaStride, vv, dir * chromaStride, out, stride, width, count);
}

// Rows [k, k + count) of the kept part, pixels [x, x + width) of each (k and x even when count > 1, so that
// chroma pairs line up), as RGBA (R, G, B, A in memory) into `out`, `stride` bytes a row (negative: the rows
// go upwards from `out`).
void ConvertRows(const Visible& v, int k, int count, int x, int width, std::uint8_t* out, int stride) {
  const int n = v.rowPixels;
  if (v.turn == 0) {
    // NV21 read as NV12 with the matrix of swapped chroma gives R, G, B, A in memory.
    const std::uint8_t* y = v.source.data() + static_cast<std::size_t>(k) * n + x;
    const std::uint8_t* vu = v.source.data() + static_cast<std::size_t>(n) * v.partRows +
                             static_cast<std::size_t>(k / 2) * n + (x & ~1);
    libyuv::NV12ToARGBMatrix(y, n, vu, n, out, stride, &libyuv::kYvuJPEGConstants, width, count);
    return;
  }
  const int wide = (width + kConvertBlock - 1) / kConvertBlock * kConvertBlock;
  const int rowBytes = 4 * width;
  if (wide == width || width < kConvertBlock || count < 2 ||
      (stride != rowBytes && (stride != -rowBytes || count % 2 != 0))) {
    ConvertTurnedRows(v, k, 1, count, x, width, out, stride);
    return;
  }
  // Rows that follow each other in the target, written top to bottom at the wider width: each row's extra
  // pixels (fewer than a row's) land on the start of the row below, which is written next; the last row at
  // its own width. Rows
  // going upwards are read from the part's last row down instead (an even count keeps chroma pairs).
  std::uint8_t* top = stride > 0 ? out : out + static_cast<std::ptrdiff_t>(count - 1) * stride;
  std::uint8_t* last = top + static_cast<std::ptrdiff_t>(count - 1) * rowBytes;
  if (stride > 0) {
    ConvertTurnedRows(v, k, 1, count - 1, x, wide, top, rowBytes);
    ConvertTurnedRows(v, k + count - 1, 1, 1, x, width, last, rowBytes);
  } else {
    ConvertTurnedRows(v, k + count - 1, -1, count - 1, x, wide, top, rowBytes);
    ConvertTurnedRows(v, k, 1, 1, x, width, last, rowBytes);
  }
}

// Row k of the kept part, whole, into `line` (at least LineBytes(v) bytes). A turned part's row is converted
// at its width rounded up to libyuv's block: the planes keep the bytes past their end that this reads, and
// the line the pixels past the row, so that no row goes through libyuv's copy for a short last block.
std::size_t LineBytes(const Visible& v) {
  return static_cast<std::size_t>(v.rowPixels + kConvertBlock) * 4;
}
void ConvertLine(const Visible& v, int k, std::uint8_t* line) {
  if (v.turn == 0) {
    ConvertRows(v, k, 1, 0, v.rowPixels, line, v.rowPixels * 4);
    return;
  }
  const int wide = (v.rowPixels + kConvertBlock - 1) / kConvertBlock * kConvertBlock;
  ConvertTurnedRows(v, k, 1, 1, 0, wide, line, wide * 4);
}

// The groups for the column table, when every group of eight target pixels reads within eight neighbouring
// pixels of a part row of `rowPixels` (any scale up).
void PlanGroups(const std::vector<int>& columns, int rowPixels, Groups& g) {
  g.usable = false;
#if defined(VESSA_NV21_SHUFFLE)
  const std::size_t count = columns.size() / 8;
  if (rowPixels < 8 || count == 0 || !__builtin_cpu_supports("avx2")) return;
  g.first.resize(count);
  g.lanes.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const auto begin = columns.begin() + static_cast<std::ptrdiff_t>(8 * k);
    const auto [lo, hi] = std::minmax_element(begin, begin + 8);
    if (*hi - *lo > 7) return;
    // Kept inside the row: the eight pixels read start no later than its last eight.
    g.first[k] = std::min(*lo, rowPixels - 8);
    for (int j = 0; j < 8; ++j)
      g.lanes[k][j] = begin[j] - g.first[k];
  }
  g.usable = true;
#else
  (void)columns;
  (void)rowPixels;
#endif
}

#if defined(VESSA_NV21_SHUFFLE)
// Group k's eight target pixels, from the part row `row`.
__attribute__((target("avx2"))) inline __m256i GroupPixels(const Groups& g, const std::uint8_t* row,
                                                           std::size_t k) {
  const __m256i eight =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<std::size_t>(g.first[k]) * 4));
  const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.lanes[k].data()));
  return _mm256_permutevar8x32_epi32(eight, lanes);
}

__attribute__((target("avx2"))) void GatherGroups(const Groups& g, const std::uint8_t* row,
                                                  std::uint8_t* out) {
  for (std::size_t k = 0; k < g.first.size(); ++k)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * k), GroupPixels(g, row, k));
}

// A part row by groups into one target row, or two, written past the caches (`out` 16-byte aligned, the
// second row `rowBytes` on): each group is permuted once for both. Only two rows by turns, as each row
// written leaves a cache line open until it is whole.
__attribute__((target("avx2"))) void StreamGroups(const Groups& g, const std::uint8_t* row, std::uint8_t* out,
                                                  std::size_t rowBytes, bool twice) {
  for (std::size_t k = 0; k < g.first.size(); ++k) {
    const __m256i pixels = GroupPixels(g, row, k);
    const __m128i low = _mm256_castsi256_si128(pixels), high = _mm256_extracti128_si256(pixels, 1);
    std::uint8_t* target = out + 32 * k;
    _mm_stream_si128(reinterpret_cast<__m128i*>(target), low);
    _mm_stream_si128(reinterpret_cast<__m128i*>(target + 16), high);
    if (!twice) continue;
    _mm_stream_si128(reinterpret_cast<__m128i*>(target + rowBytes), low);
    _mm_stream_si128(reinterpret_cast<__m128i*>(target + rowBytes + 16), high);
  }
}
#endif

// Targets from this size up are written with stores that go past the caches (when the rows allow it).
constexpr std::size_t kStreamedBytes = 4u << 20;

#if defined(VESSA_NV21_SHUFFLE)
bool StreamsTo(const std::uint8_t* out, std::size_t rowBytes, int h) {
  return rowBytes * static_cast<std::size_t>(h) >= kStreamedBytes && rowBytes % 16 == 0 &&
         reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
}
void StreamRow(const std::uint8_t* row, std::uint8_t* out, std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; k += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + k),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k)));
}
void StreamDone() {
  _mm_sfence();
}
#else
bool StreamsTo(const std::uint8_t*, std::size_t, int) {
  return false;
}
void StreamRow(const std::uint8_t* row, std::uint8_t* out, std::size_t bytes) {
  std::memcpy(out, row, bytes);
}
void StreamDone() {}
#endif

// Target pixels [from, columns.size()) of a row, pixel by pixel, from the converted part row `row`.
void GatherPixels(const std::uint8_t* row, const std::vector<int>& columns, std::size_t from,
                  std::uint8_t* out) {
  for (std::size_t x = from; x < columns.size(); ++x)
    std::memcpy(out + 4 * x, row + static_cast<std::size_t>(columns[x]) * 4, 4);
}

// One target row from a converted part row: one copy when the columns run on, else by groups of eight and
// pixel by pixel for the rest.
void GatherRow(const std::uint8_t* row, const std::vector<int>& columns, bool run, const Groups& g,
               std::uint8_t* out) {
  const std::size_t w = columns.size();
  if (run) {
    std::memcpy(out, row + static_cast<std::size_t>(columns[0]) * 4, w * 4);
    return;
  }
  std::size_t x = 0;
#if defined(VESSA_NV21_SHUFFLE)
  if (g.usable) {
    GatherGroups(g, row, out);
    x = g.first.size() * 8;
  }
#else
  (void)g;
#endif
  GatherPixels(row, columns, x, out);
}

// Draws the `w` x `h` target from the kept part: target row y shows part row rows[y] at columns[x]. The
// part's rows come from its converted copy when it is kept, else each part row a target row shows is
// converted when it is first needed. The target rows that show the same part row are drawn once and copied
// while in the cache, or, past the caches, written from the part row's groups (one or two rows) or from the
// row drawn in the cache (more).
void Render(const Visible& v, const std::vector<int>& rows, const std::vector<int>& columns,
            std::vector<std::uint8_t>& line, std::vector<std::uint8_t>& drawn, Groups& groups,
            std::uint8_t* out, int w, int h) {
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  const std::size_t partRowBytes = static_cast<std::size_t>(v.rowPixels) * 4;
  const bool converted = !v.converted.empty();
  bool run = true;
  for (std::size_t x = 1; x < columns.size() && run; ++x)
    run = columns[x] == columns[0] + static_cast<int>(x);
  // A part shown one to one (the sample visit's screen) and not converted yet: its rows straight into the
  // target, in one pass, upwards when the target's rows read the part's from the bottom (the turn the other
  // way).
  bool up = !converted && run && columns[0] % 2 == 0, down = up;
  for (int y = 1; y < h && (up || down); ++y) {
    up = up && rows[y] == rows[0] + y;
    down = down && rows[y] == rows[0] - y;
  }
  if (up && rows[0] % 2 == 0) {
    ConvertRows(v, rows[0], h, columns[0], w, out, static_cast<int>(rowBytes));
    return;
  }
  if (down && rows[h - 1] % 2 == 0) {
    ConvertRows(v, rows[h - 1], h, columns[0], w, out + (h - 1) * rowBytes, -static_cast<int>(rowBytes));
    return;
  }
  if (!converted) line.resize(LineBytes(v));
  if (!run) PlanGroups(columns, v.rowPixels, groups);
  // A target larger than the caches is written past them, so that its lines are not read in before they are
  // overwritten: by groups straight from the part row when they can be, else from a row drawn in the cache.
  const bool stream = StreamsTo(out, rowBytes, h);
  if (stream) drawn.resize(rowBytes);
  for (int y = 0; y < h;) {
    // Part row k, shown on the target rows from y that read it.
    const int k = rows[y];
    int copies = 1;
    while (y + copies < h && rows[y + copies] == k)
      ++copies;
    std::uint8_t* target = out + static_cast<std::size_t>(y) * rowBytes;
    y += copies;
    const std::uint8_t* partRow = line.data();
    if (converted)
      partRow = v.converted.data() + static_cast<std::size_t>(k) * partRowBytes;
    else
      ConvertLine(v, k, line.data());
    if (!stream) {
      GatherRow(partRow, columns, run, groups, target);
      for (int c = 1; c < copies; ++c)
        std::memcpy(target + c * rowBytes, target, rowBytes);
      continue;
    }
#if defined(VESSA_NV21_SHUFFLE)
    // A part row shown once or twice (the HD picture scaled by 1.6) straight from its groups; shown more
    // often (a small picture scaled up), drawn once in the cache and copied.
    if (!run && groups.usable && copies <= 2) {
      StreamGroups(groups, partRow, target, rowBytes, copies == 2);
      // The pixels past the last whole group (whole 16 bytes, as the row's bytes are), drawn in the cache.
      const std::size_t done = groups.first.size() * 32;
      if (done == rowBytes) continue;
      GatherPixels(partRow, columns, done / 4, drawn.data());
      for (int c = 0; c < copies; ++c)
        StreamRow(drawn.data() + done, target + c * rowBytes + done, rowBytes - done);
      continue;
    }
#endif
    GatherRow(partRow, columns, run, groups, drawn.data());
    for (int c = 0; c < copies; ++c)
      StreamRow(drawn.data(), target + c * rowBytes, rowBytes);
  }
  if (stream) StreamDone();
}

// A kept part converted whole is at most this share of the target's bytes: drawing the target again from it
// writes the target and reads each shown part row once (the target rows that show the same part row are
// copies of the row drawn in the cache), where copying a kept target reads and writes all of it. From a
// small picture scaled up (the stand-in's 320x240 on a phone's screen) drawing again is the cheaper; from
// one near the target's size (the HD picture cropped and scaled by 1.6) the copy is.
constexpr std::size_t kConvertedShareOfTarget = 4;

// Draws the target from the part, and keeps it or the part converted the second time the part is drawn (a
// picture drawn twice is likely to be drawn again: the phone stands still); the first time nothing is kept
// (a moving phone's pictures are each drawn once).
void DrawPart(Scratch& s, std::uint8_t* out, int w, int h) {
  Visible& v = s.visible;
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  const std::size_t partRowBytes = static_cast<std::size_t>(v.rowPixels) * 4;
  const std::size_t partBytes = partRowBytes * static_cast<std::size_t>(v.partRows);
  ++v.draws;
  if (v.draws >= 2 && partBytes * kConvertedShareOfTarget <= bytes) {
    if (v.converted.empty()) {
      v.converted.resize(partBytes);
      ConvertRows(v, 0, v.partRows, 0, v.rowPixels, v.converted.data(), static_cast<int>(partRowBytes));
    }
    Render(v, s.rows, s.columns, s.line, s.drawn, s.groups, out, w, h);
    return;
  }
  const bool kept =
      !v.screen.empty() && v.screen.size() == bytes && v.screenRows == s.rows && v.screenColumns == s.columns;
  if (kept) {
    std::memcpy(out, v.screen.data(), bytes);
    return;
  }
  if (v.draws < 2) {
    Render(v, s.rows, s.columns, s.line, s.drawn, s.groups, out, w, h);
    return;
  }
  v.screen.resize(bytes);
  v.screenRows = s.rows;
  v.screenColumns = s.columns;
  Render(v, s.rows, s.columns, s.line, s.drawn, s.groups, v.screen.data(), w, h);
  std::memcpy(out, v.screen.data(), bytes);
}

// Keeps the part [c0, c1) x [r0, r1) of the picture (even bounds), turned by `turn`; a part that changed is
// drawn afresh.
void Prepare(Visible& v, const std::uint8_t* nv21, int pw, int ph, int c0, int c1, int r0, int r1, int turn) {
  if (KeepPart(v, nv21, pw, ph, c0, c1, r0, r1, turn)) {
    v.valid = true;
    return;
  }
  v.draws = 0;
  v.screen.clear();
  v.converted.clear();
  TurnPart(v);
  v.valid = true;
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
    Prepare(s.visible, nv21, pw, ph, c0, c1, r0, r1, 0);
    for (int& c : s.columns)
      c -= c0;
    for (int& r : s.rows)
      r -= r0;
    DrawPart(s, out, w, h);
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
  Prepare(s.visible, nv21, pw, ph, c0, c1, r0, r1, turn);
  for (int x = 0; x < w; ++x)
    s.columns[x] = clockwise ? r1 - 1 - s.columns[x] : s.columns[x] - r0;
  for (int row = 0; row < h; ++row)
    s.rows[row] = clockwise ? s.rows[row] - c0 : c1 - 1 - s.rows[row];
  DrawPart(s, out, w, h);
  return true;
}

}  // namespace platform::render
