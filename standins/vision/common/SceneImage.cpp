// Image reading shared by the vision stand-ins (see SceneImage.h).
#include "standins/vision/common/SceneImage.h"

#include <turbojpeg.h>

#include <cstdlib>

namespace standin::vision {
namespace {

using namespace platform::native;

// Channels stand in y, u, v order, while NV21 stores V before U, so readers have to swap the
// chroma bytes.
struct Colour {
  int y, u, v;
  SegLabel label;
};
// The region colours of the tracking stand-in's renderer (sky, ground, facade, window, tree,
// person); a test holds the two tables together.
constexpr Colour kColours[] = {
    {200, 150, 110, kSegLabelSky},     {100, 120, 135, kSegLabelGround}, {150, 125, 135, kSegLabelBuilding},
    {60, 135, 120, kSegLabelBuilding}, {80, 100, 100, kSegLabelTree},    {110, 110, 175, kSegLabelPerson},
};
// Largest sum of the three channel differences that still matches, inclusive. The closest two
// entries, ground and facade, lie 50 + 5 + 0 = 55 apart, so no pixel is within 24 of both; from 28
// on, matches could overlap.
constexpr int kMaxDistance = 24;

}  // namespace

// Both sides must be even because each V/U pair covers a 2x2 block and the readers below halve
// width and height.
bool ValidFrameSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide && width % 2 == 0 &&
         height % 2 == 0;
}

// Does no bounds checks: (u, v) must lie inside the frame.
SegLabel PixelLabel(const uint8_t* nv21, int width, int height, int u, int v) {
  const int y = nv21[static_cast<size_t>(v) * width + u];
  // A chroma row is width bytes long and serves two image rows; clearing the low bit of u lands on
  // the V byte. Pixel (5, 3) reads bytes 4 and 5 of chroma row 1.
  const uint8_t* vu =
      nv21 + static_cast<size_t>(width) * height + static_cast<size_t>(v / 2) * width + (u & ~1);
  const int cv = vu[0], cu = vu[1];
  SegLabel best = kSegLabelOther;
  // One above the limit, so that the strict comparison accepts a distance of exactly 24 and
  // anything farther stays kSegLabelOther.
  int bestDistance = kMaxDistance + 1;
  for (const Colour& c : kColours) {
    const int d = std::abs(c.y - y) + std::abs(c.u - cu) + std::abs(c.v - cv);
    if (d < bestDistance) {
      bestDistance = d;
      best = c.label;
    }
  }
  return best;
}

// Unmatched pixels count only in the divisor, so the label shares may sum to less than 1. The
// colour table has no car, so that share stays 0.
FrameShares MeasureFrame(const uint8_t* nv21, int width, int height) {
  FrameShares s;
  double count = 0, people = 0, tree = 0, building = 0, ground = 0, sky = 0, edge = 0, gray = 0, luma = 0;
  const uint8_t* vuPlane = nv21 + static_cast<size_t>(width) * height;
  for (int v = 0; v < height; v += 2) {
    for (int u = 0; u < width; u += 2) {
      ++count;
      const int y = nv21[static_cast<size_t>(v) * width + u];
      luma += y;
      // Compares with the adjacent pixel, not the next sampled one.
      const bool stepRight =
          u + 1 < width && std::abs(nv21[static_cast<size_t>(v) * width + u + 1] - y) > kEdgeStep;
      const bool stepDown =
          v + 1 < height && std::abs(nv21[static_cast<size_t>(v + 1) * width + u] - y) > kEdgeStep;
      if (stepRight || stepDown) ++edge;
      // u is even in this loop, so it already points at a V byte.
      const uint8_t* vu = vuPlane + static_cast<size_t>(v / 2) * width + u;
      if (std::abs(vu[0] - 128) <= 4 && std::abs(vu[1] - 128) <= 4) ++gray;
      switch (PixelLabel(nv21, width, height, u, v)) {
        case kSegLabelPerson:
          ++people;
          break;
        case kSegLabelTree:
          ++tree;
          break;
        case kSegLabelBuilding:
          ++building;
          break;
        case kSegLabelGround:
          ++ground;
          break;
        case kSegLabelSky:
          ++sky;
          break;
        default:
          break;
      }
    }
  }
  // An empty frame returns all zeros instead of dividing by zero.
  if (count == 0) return s;
  s.people = people / count;
  s.tree = tree / count;
  s.building = building / count;
  s.ground = ground / count;
  s.sky = sky / count;
  s.edge = edge / count;
  s.gray = gray / count;
  s.meanLuma = luma / count;
  return s;
}

// Overwrites the label shares only; edge, gray and meanLuma keep what MeasureFrame found.
void MeasureLabels(const uint8_t* mask, int width, int height, FrameShares& shares) {
  const size_t n = static_cast<size_t>(width) * height;
  // One counter per possible byte value, so an unknown label cannot index outside.
  size_t counts[256] = {};
  for (size_t i = 0; i < n; ++i)
    ++counts[mask[i]];
  const double total = static_cast<double>(n);
  shares.people = counts[kSegLabelPerson] / total;
  shares.tree = counts[kSegLabelTree] / total;
  shares.building = counts[kSegLabelBuilding] / total;
  shares.ground = counts[kSegLabelGround] / total;
  shares.sky = counts[kSegLabelSky] / total;
  shares.car = counts[kSegLabelCar] / total;
}

std::vector<uint8_t> Nv21ToJpeg(const uint8_t* nv21, int width, int height) {
  const size_t chroma = static_cast<size_t>(width / 2) * (height / 2);
  std::vector<uint8_t> u(chroma), v(chroma);
  const uint8_t* vu = nv21 + static_cast<size_t>(width) * height;
  for (size_t i = 0; i < chroma; ++i) {
    v[i] = vu[2 * i];
    u[i] = vu[2 * i + 1];
  }
  const unsigned char* planes[3] = {nv21, u.data(), v.data()};
  const int strides[3] = {width, width / 2, width / 2};
  tjhandle tj = tjInitCompress();
  if (tj == nullptr) return {};
  // Starting from null lets TurboJPEG allocate the buffer, which is why tjFree must release it.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> out;
  if (tjCompressFromYUVPlanes(tj, planes, width, strides, height, TJSAMP_420, &jpeg, &size, 90, 0) == 0)
    out.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

}  // namespace standin::vision
