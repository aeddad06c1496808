// The camera background's fast path against the per-pixel reading it replaces: for straight and quarter-
// turned corners, cropped and scaled, with odd target sizes, every target pixel shows the same picture pixel,
// in the same colour up to the fixed-point conversion's rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/render/Nv21Background.h"

namespace platform::render {
namespace {

using Uv = Nv21Background::Uv;

int Nearest(float coordinate, int size) {
  const float scaled = coordinate * size;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= static_cast<float>(size)) return size - 1;
  return static_cast<int>(scaled);
}

// A picture whose luma tells every pixel apart (steps of 3 levels), with chroma that varies per 2x2 block.
std::vector<std::uint8_t> Picture(int pw, int ph, bool neutralChroma) {
  std::vector<std::uint8_t> nv21(static_cast<std::size_t>(pw) * ph * 3 / 2);
  for (int i = 0; i < pw * ph; ++i)
    nv21[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(16 + 3 * i % 224);
  for (std::size_t k = static_cast<std::size_t>(pw) * ph; k < nv21.size(); ++k)
    nv21[k] = neutralChroma ? 128 : static_cast<std::uint8_t>(60 + 37 * k % 140);
  return nv21;
}

// The per-pixel reading: corners interpolated per row, the nearest picture pixel, the float conversion.
std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& nv21, int pw, int ph, Uv tl, Uv tr,
                                    Uv bl, Uv br, int w, int h) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  const float invW = 1.0f / w;
  auto clamp = [](float v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255)); };
  for (int y = 0; y < h; ++y) {
    const float t = (y + 0.5f) / h;
    const Uv left{bl.u + (tl.u - bl.u) * t, bl.v + (tl.v - bl.v) * t};
    const Uv right{br.u + (tr.u - br.u) * t, br.v + (tr.v - br.v) * t};
    for (int x = 0; x < w; ++x) {
      const float s = (x + 0.5f) * invW;
      const int px = Nearest(left.u + (right.u - left.u) * s, pw);
      const int i = Nearest(1.0f - (left.v + (right.v - left.v) * s), ph);
      const float yy = nv21[static_cast<std::size_t>(i) * pw + px];
      const std::size_t k =
          static_cast<std::size_t>(pw) * ph + (px & ~1) + static_cast<std::size_t>(pw) * (i / 2);
      const float v = nv21[k] - 128.0f, u = nv21[k + 1] - 128.0f;
      std::uint8_t* q = out.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      q[0] = clamp(yy + 1.402f * v);
      q[1] = clamp(yy - 0.34413f * u - 0.71414f * v);
      q[2] = clamp(yy + 1.772f * u);
      q[3] = 255;
    }
  }
  return out;
}

struct Case {
  const char* name;
  int pw, ph, w, h;
  Uv tl, tr, bl, br;
};

const Case kCases[] = {
    {"straight, same size", 8, 6, 8, 6, {0, 1}, {1, 1}, {0, 0}, {1, 0}},
    {"straight, scaled up to odd sizes", 8, 6, 13, 11, {0, 1}, {1, 1}, {0, 0}, {1, 0}},
    {"straight, cropped and mirrored", 10, 8, 7, 5, {0.9f, 0.8f}, {0.2f, 0.8f}, {0.9f, 0.1f}, {0.2f, 0.1f}},
    {"a quarter turn (portrait of a landscape camera)", 8, 6, 6, 8, {1, 1}, {1, 0}, {0, 1}, {0, 0}},
    {"a quarter turn, cropped, to odd sizes",
     12,
     8,
     7,
     15,
     {0.85f, 0.9f},
     {0.85f, 0.05f},
     {0.1f, 0.9f},
     {0.1f, 0.05f}},
    {"the other quarter turn", 8, 6, 5, 9, {0, 0}, {0, 1}, {1, 0}, {1, 1}},
    // Rows scaled by groups of eight pixels: scaled up by a ratio that is no whole number (as the phone's
    // screen from the HD picture), scaled down, mirrored, and with the last group at the row's very end.
    {"a quarter turn scaled up 1.6 times with the phone's crop",
     48,
     36,
     35,
     78,
     {1, 0.8077f},
     {1, 0.1923f},
     {0, 0.8077f},
     {0, 0.1923f}},
    {"straight, scaled down to under half", 64, 48, 27, 21, {0, 1}, {1, 1}, {0, 0}, {1, 0}},
    {"straight, scaled up and mirrored", 22, 10, 41, 7, {1, 1}, {0, 1}, {1, 0}, {0, 0}},
    {"a quarter turn, scaled up to a row of whole groups", 40, 20, 40, 50, {0, 0}, {0, 1}, {1, 0}, {1, 1}},
    // Shown one to one, as on the sample visit's screen: the part's rows straight into the target.
    {"a quarter turn, cropped, one to one",
     32,
     24,
     16,
     32,
     {1, 5.0f / 6},
     {1, 1.0f / 6},
     {0, 5.0f / 6},
     {0, 1.0f / 6}},
    {"the other quarter turn, cropped, one to one",
     32,
     24,
     16,
     32,
     {0, 1.0f / 6},
     {0, 5.0f / 6},
     {1, 1.0f / 6},
     {1, 5.0f / 6}},
    // One to one at widths of no whole 16-pixel blocks (the sample visit's 180x320 from its 320x240 picture),
    // both turns.
    {"a quarter turn, one to one, 180 wide",
     320,
     240,
     180,
     320,
     {1, 0.875f},
     {1, 0.125f},
     {0, 0.875f},
     {0, 0.125f}},
    {"the other quarter turn, one to one, 180 wide",
     320,
     240,
     180,
     320,
     {0, 0.125f},
     {0, 0.875f},
     {1, 0.125f},
     {1, 0.875f}},
    {"a quarter turn, one to one, 20 wide",
     40,
     24,
     20,
     36,
     {36.0f / 40, 22.0f / 24},
     {36.0f / 40, 2.0f / 24},
     {0, 22.0f / 24},
     {0, 2.0f / 24}},
    {"the other quarter turn, one to one, 20 wide",
     40,
     24,
     20,
     36,
     {0, 2.0f / 24},
     {0, 22.0f / 24},
     {36.0f / 40, 2.0f / 24},
     {36.0f / 40, 22.0f / 24}},
};

// The largest channel difference between the fast path and the per-pixel reading for a case.
int WorstDifference(const Case& c, bool neutralChroma) {
  const auto nv21 = Picture(c.pw, c.ph, neutralChroma);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(c.w) * c.h * 4);
  EXPECT_TRUE(Nv21Background::Draw(nv21.data(), c.pw, c.ph, c.tl, c.tr, c.bl, c.br, out.data(), c.w, c.h));
  const auto expected = Reference(nv21, c.pw, c.ph, c.tl, c.tr, c.bl, c.br, c.w, c.h);
  int worst = 0;
  for (std::size_t k = 0; k < out.size(); ++k)
    worst = std::max(worst, std::abs(int(out[k]) - int(expected[k])));
  return worst;
}

TEST(Nv21BackgroundTest, EveryTargetPixelShowsThePicturePixelOfThePerPixelReading) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Grey pixels: luma alone, three levels apart, so a neighbour would be off by 3 or more.
    EXPECT_LE(WorstDifference(c, true), 1) << "the same picture pixel everywhere";
    EXPECT_LE(WorstDifference(c, false), 2) << "colours: full-range BT.601 in fixed point";
  }
}

// The shown part is converted once and kept, and so is the target drawn from it once it has been drawn twice:
// drawn again they are reused only while the picture's bytes in the part are the same, whether the picture
// lies at the same address or not, and a part that changed, a new crop, another target size or a picture
// changed outside the part (the frame mark of the next frame) is drawn right.
TEST(Nv21BackgroundTest, AKeptPartIsReusedOnlyForTheSamePictureAndCrop) {
  const Case& turned = kCases[4];  // a quarter turn, cropped: the picture's edges are not shown
  auto nv21 = Picture(turned.pw, turned.ph, false);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(turned.w) * turned.h * 4);
  const auto draw = [&](const Case& c) {
    EXPECT_TRUE(Nv21Background::Draw(nv21.data(), c.pw, c.ph, c.tl, c.tr, c.bl, c.br, out.data(), c.w, c.h));
    const auto expected = Reference(nv21, c.pw, c.ph, c.tl, c.tr, c.bl, c.br, c.w, c.h);
    int worst = 0;
    for (std::size_t k = 0; k < expected.size(); ++k)
      worst = std::max(worst, std::abs(int(out[k]) - int(expected[k])));
    return worst;
  };
  EXPECT_LE(draw(turned), 2);
  EXPECT_LE(draw(turned), 2) << "the same picture again";
  EXPECT_LE(draw(turned), 2) << "and again, from the target kept";
  std::fill(out.begin(), out.end(), 0);
  EXPECT_LE(draw(turned), 2) << "the kept target is drawn whole";
  nv21[5 * turned.pw + 6] ^= 0x55;  // a shown pixel changes in place
  EXPECT_LE(draw(turned), 2) << "a changed pixel is converted again";
  EXPECT_LE(draw(turned), 2);
  EXPECT_LE(draw(turned), 2) << "a target kept of the changed picture";
  nv21[0] ^= 0x55;  // a pixel the crop does not show
  EXPECT_LE(draw(turned), 2);
  nv21[static_cast<std::size_t>(turned.pw) * turned.ph + 2 * turned.pw + 6] ^= 0x33;  // shown chroma
  EXPECT_LE(draw(turned), 2) << "changed chroma is converted again";
  Case wider = turned;
  wider.tl = {0.95f, 0.95f};
  wider.tr = {0.95f, 0.0f};
  wider.bl = {0.05f, 0.95f};
  wider.br = {0.05f, 0.0f};
  EXPECT_LE(draw(wider), 2) << "another crop of the same picture";
  EXPECT_LE(draw(wider), 2);
  EXPECT_LE(draw(wider), 2);
  Case smaller = wider;
  smaller.w -= 2;
  smaller.h -= 3;
  EXPECT_LE(draw(smaller), 2) << "the same crop into a smaller target";
  Case straight = kCases[2];
  out.resize(static_cast<std::size_t>(straight.w) * straight.h * 4);
  nv21 = Picture(straight.pw, straight.ph, false);
  EXPECT_LE(draw(straight), 2) << "another picture, straight";
  EXPECT_LE(draw(straight), 2);
  EXPECT_LE(draw(straight), 2) << "straight, from the target kept";
  nv21[3 * straight.pw + 4] ^= 0x55;
  EXPECT_LE(draw(straight), 2);
}

// A new picture is compared with the kept part row by row and copied from the first row that differs: a
// picture that differs only in its last shown rows, or only in chroma, or in its first row, each lead to a
// target drawn from the new bytes throughout, with none of the rows of the picture before left in it: into
// a target near the part's size (the target is kept) and into one many times its size (the part is kept
// converted).
TEST(Nv21BackgroundTest, APictureChangedInAnyShownRowIsDrawnFromItsOwnBytes) {
  const std::size_t luma = static_cast<std::size_t>(kCases[6].pw) * kCases[6].ph;
  for (const int scale : {1, 4}) {
    SCOPED_TRACE(scale);
    Case phone = kCases[6];  // turned and scaled up, as on the phone
    phone.w *= scale;
    phone.h *= scale;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(phone.w) * phone.h * 4);
    const auto worst = [&](const std::vector<std::uint8_t>& nv21) {
      EXPECT_TRUE(Nv21Background::Draw(nv21.data(), phone.pw, phone.ph, phone.tl, phone.tr, phone.bl,
                                       phone.br, out.data(), phone.w, phone.h));
      const auto expected =
          Reference(nv21, phone.pw, phone.ph, phone.tl, phone.tr, phone.bl, phone.br, phone.w, phone.h);
      int d = 0;
      for (std::size_t k = 0; k < expected.size(); ++k)
        d = std::max(d, std::abs(int(out[k]) - int(expected[k])));
      return d;
    };
    const auto first = Picture(phone.pw, phone.ph, false);
    // Each picture after the first changes every byte from one point on; the rows before it are the same.
    struct Change {
      const char* what;
      std::size_t from;
    };
    const Change changes[] = {
        {"the last chroma rows", luma + luma / 2 - 3 * static_cast<std::size_t>(phone.pw)},
        {"the chroma only", luma},
        {"the lower half of the luma and all chroma", luma / 2},
        {"every row", 0},
    };
    for (const Change& change : changes) {
      SCOPED_TRACE(change.what);
      auto next = first;
      for (std::size_t k = change.from; k < next.size(); ++k)
        next[k] = static_cast<std::uint8_t>(next[k] * 5 + 77);
      EXPECT_LE(worst(first), 2);
      EXPECT_LE(worst(first), 2);
      EXPECT_LE(worst(first), 2) << "drawn from what was kept";
      EXPECT_LE(worst(next), 2) << "a changed picture shows its own bytes, none of the kept part's";
      EXPECT_LE(worst(first), 2) << "and the picture before, drawn again, its own";
      EXPECT_LE(worst(next), 2);
      EXPECT_LE(worst(next), 2);
    }
  }
}

// A phone-sized target is written row by row past the caches: from a small picture scaled up, each part row
// drawn once in the cache and written for every target row that shows it; from the HD picture (scaled by
// 1.6, each part row shown on one target row or two), each group of eight pixels permuted once and written
// into both rows. Every row shows its own part row, also the repeated ones, also in the pixels past the last
// whole group (a width of no whole groups), and a target that does not start on a 16-byte boundary is drawn
// the same.
TEST(Nv21BackgroundTest, APhoneSizedTargetShowsThePerPixelReadingInEveryRow) {
  struct Phone {
    const char* picture;
    int pw, ph, h;
  };
  const Phone phones[] = {{"a small picture", 48, 36, 1170}, {"the HD picture", 1440, 1080, 2340}};
  for (const Phone& p : phones) {
    for (const int width : {1080, 1084}) {
      Case phone = kCases[6];  // the phone's crop, turned
      phone.pw = p.pw;
      phone.ph = p.ph;
      phone.w = width;
      phone.h = p.h;
      const auto nv21 = Picture(phone.pw, phone.ph, false);
      const auto expected =
          Reference(nv21, phone.pw, phone.ph, phone.tl, phone.tr, phone.bl, phone.br, phone.w, phone.h);
      std::vector<std::uint8_t> buffer(expected.size() + 16);
      for (const std::size_t offset : {std::size_t{0}, std::size_t{4}}) {
        SCOPED_TRACE(testing::Message() << p.picture << ", " << width << " wide, at offset " << offset);
        std::uint8_t* out = buffer.data() + offset;
        for (int draw = 0; draw < 3; ++draw) {
          std::fill(buffer.begin(), buffer.end(), 0);
          EXPECT_TRUE(Nv21Background::Draw(nv21.data(), phone.pw, phone.ph, phone.tl, phone.tr, phone.bl,
                                           phone.br, out, phone.w, phone.h));
          int worst = 0;
          for (std::size_t k = 0; k < expected.size(); ++k)
            worst = std::max(worst, std::abs(int(out[k]) - int(expected[k])));
          EXPECT_LE(worst, 2) << "drawing " << draw << ": every target row shows its part row";
        }
      }
    }
  }
}

TEST(Nv21BackgroundTest, OtherCornersAndSizesAreLeftToThePerPixelPath) {
  const auto nv21 = Picture(8, 6, true);
  std::vector<std::uint8_t> out(6 * 6 * 4);
  EXPECT_FALSE(
      Nv21Background::Draw(nv21.data(), 8, 6, {0.1f, 1}, {1, 0.9f}, {0, 0.1f}, {0.9f, 0}, out.data(), 6, 6))
      << "a turn that is not a quarter";
  EXPECT_FALSE(Nv21Background::Draw(nv21.data(), 7, 6, {0, 1}, {1, 1}, {0, 0}, {1, 0}, out.data(), 6, 6))
      << "an odd picture width is no NV21 picture";
}

}  // namespace
}  // namespace platform::render
