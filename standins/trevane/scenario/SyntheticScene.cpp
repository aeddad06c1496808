#include "standins/trevane/scenario/SyntheticScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "standins/trevane/scenario/ObjectClassColour.h"

namespace standin::trevane {
namespace {

constexpr double kMaxDistance = 5000;
constexpr double kNearestHit = 1e-6;  // the smallest ray parameter any surface test accepts

// Ray parameter where origin + t*dir meets the vertical cylinder, or infinity.
double HitColumn(const SyntheticScene::Column& c, double groundZ, const Vec3& o, const Vec3& d) {
  const double ox = o.x - c.x, oy = o.y - c.y;
  const double a = d.x * d.x + d.y * d.y;
  if (a < 1e-12) return std::numeric_limits<double>::infinity();
  const double b = 2 * (ox * d.x + oy * d.y);
  const double cc = ox * ox + oy * oy - c.radius * c.radius;
  const double disc = b * b - 4 * a * cc;
  if (disc < 0) return std::numeric_limits<double>::infinity();
  const double root = std::sqrt(disc);
  for (double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
    if (t <= kNearestHit) continue;
    const double z = o.z + t * d.z;
    if (z >= groundZ && z <= groundZ + c.height) return t;
  }
  return std::numeric_limits<double>::infinity();
}

// Ray parameter where origin + t*dir enters the axis-aligned box, or infinity.
double HitBox(const SyntheticScene::Recognisable& r, const Vec3& o, const Vec3& d) {
  const double lo[3] = {r.position.x - r.size.x / 2, r.position.y - r.size.y / 2,
                        r.position.z - r.size.z / 2};
  const double hi[3] = {r.position.x + r.size.x / 2, r.position.y + r.size.y / 2,
                        r.position.z + r.size.z / 2};
  const double oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
  double t0 = kNearestHit, t1 = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 3; ++k) {
    if (std::abs(dd[k]) < 1e-12) {
      if (oo[k] < lo[k] || oo[k] > hi[k]) return std::numeric_limits<double>::infinity();
      continue;
    }
    double a = (lo[k] - oo[k]) / dd[k], b = (hi[k] - oo[k]) / dd[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return std::numeric_limits<double>::infinity();
  }
  return t0;
}

// The camera's axes in UTM: a pixel's ray is a sum of them. Pictures and single rays compute every ray with
// this one expression, so that a pixel shows what a ray cast through its centre meets, to the last bit.
struct CameraAxes {
  Vec3 x, y, z;
  explicit CameraAxes(const Quat& q)
      : x(q.Rotate({1, 0, 0})), y(q.Rotate({0, 1, 0})), z(q.Rotate({0, 0, 1})) {}
  // lx, ly: the pinhole's normalised coordinates ((u - cx) / fx, (v - cy) / fy).
  Vec3 Ray(double lx, double ly) const {
    return {x.x * lx + y.x * ly + z.x, x.y * lx + y.y * ly + z.y, x.z * lx + y.z * ly + z.z};
  }
};

Vec3 RayDirection(const SyntheticScene::Camera& camera, double u, double v) {
  return CameraAxes(camera.utmPose.q).Ray((u - camera.cx) / camera.fx, (v - camera.cy) / camera.fy);
}

// Ray parameter where origin + t*dir meets the ground (t > 0), or infinity.
double HitGround(double groundZ, const Vec3& o, const Vec3& d) {
  if (d.z < 0) {
    const double t = (groundZ - o.z) / d.z;
    if (t > 0) return t;
  }
  return std::numeric_limits<double>::infinity();
}

// A wall seen from one ray origin: what the intersection of every ray from there needs, worked out once.
class WallFrom {
 public:
  WallFrom(const SyntheticScene::FacadeWall& w, double groundZ, const Vec3& o)
      : ex_(w.x1 - w.x0),
        ey_(w.y1 - w.y0),
        px_(w.x0 - o.x),
        py_(w.y0 - o.y),
        along_(px_ * ey_ - py_ * ex_),
        length_(std::sqrt(ex_ * ex_ + ey_ * ey_)),
        base_(o.z - groundZ),
        height_(w.height) {}

  // Whether the ray o + t*d meets the wall before `bestT`: then its parameter and whether a window shows.
  bool Hit(const Vec3& d, double bestT, double* t, bool* window) const {
    // Solve o.xy + t d.xy = p0 + s (p1 - p0) for t > 0, 0 <= s <= 1.
    const double denom = d.x * ey_ - d.y * ex_;
    if (std::abs(denom) < 1e-12) return false;
    const double inverse = 1 / denom;
    const double along = along_ * inverse;
    if (along <= kNearestHit || along >= bestT) return false;
    const double s = (px_ * d.y - py_ * d.x) * inverse;
    if (s < 0 || s > 1) return false;
    const double h = base_ + along * d.z;
    if (h < 0 || h > height_) return false;
    // The window grid: 3 m bays along the wall, 3.5 m storeys (both lengths are >= 0 here).
    const double bay = s * length_;
    const double a = bay - 3.0 * std::floor(bay * (1 / 3.0)), b = h - 3.5 * std::floor(h * (1 / 3.5));
    *t = along;
    *window = h > 1.0 && a > 0.8 && a < 2.2 && b > 1.0 && b < 2.6;
    return true;
  }

 private:
  double ex_, ey_, px_, py_, along_, length_, base_, height_;
};

}  // namespace

SyntheticScene::Yuv SyntheticScene::RegionColor(Region region) {
  switch (region) {
    case Sky:
      return {200, 150, 110};
    case Ground:
      return {100, 120, 135};
    case Facade:
      return {150, 125, 135};
    case Window:
      return {60, 135, 120};
    case Tree:
      return {80, 100, 100};
    case Person:
      return {110, 110, 175};
    case MarkOn:
      return {235, 128, 128};
    case MarkOff:
      return {16, 128, 128};
    case Object:
      break;  // coloured by the object's class
  }
  return {0, 128, 128};
}

SyntheticScene::Hit SyntheticScene::Cast(const Vec3& o, const Vec3& d) const {
  Hit best;
  double bestT = HitGround(groundZ, o, d);
  if (bestT < std::numeric_limits<double>::infinity()) best.region = Ground;
  for (const FacadeWall& w : buildings) {
    double t = 0;
    bool window = false;
    if (!WallFrom(w, groundZ, o).Hit(d, bestT, &t, &window)) continue;
    bestT = t;
    best.region = window ? Window : Facade;
  }
  for (const Column& c : trees) {
    const double t = HitColumn(c, groundZ, o, d);
    if (t < bestT) {
      bestT = t;
      best.region = Tree;
    }
  }
  for (const Column& c : people) {
    const double t = HitColumn(c, groundZ, o, d);
    if (t < bestT) {
      bestT = t;
      best.region = Person;
    }
  }
  for (size_t i = 0; i < recognisables.size(); ++i) {
    const double t = HitBox(recognisables[i], o, d);
    if (t < bestT) {
      bestT = t;
      best.region = Object;
      best.object = static_cast<int32_t>(i);
    }
  }
  if (bestT == std::numeric_limits<double>::infinity() || bestT * d.Norm() > kMaxDistance) return Hit{};
  best.distance = bestT;
  best.point = o + d * bestT;
  return best;
}

namespace {

// Pixels [u0, u1) x [v0, v1) whose centre rays may meet a convex surface, given by its corners and edges: the
// part of it in front of the camera (clipped where a ray's parameter, its depth along the optical axis, is
// too small to count as a hit) projected, with a pixel to spare. Empty when none of it is in front.
struct PixelBounds {
  int u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

template <size_t Corners, size_t Edges>
PixelBounds BoundsOf(const SyntheticScene::Camera& camera, const std::array<Vec3, Corners>& utmCorners,
                     const std::array<std::pair<int, int>, Edges>& edges) {
  const Rigid toCamera = camera.utmPose.Inverse();
  std::array<Vec3, Corners> c;
  for (size_t k = 0; k < Corners; ++k)
    c[k] = toCamera.Apply(utmCorners[k]);
  double umin = std::numeric_limits<double>::infinity(), vmin = umin, umax = -umin, vmax = -umin;
  const auto take = [&](const Vec3& p) {
    const double u = camera.fx * p.x / p.z + camera.cx, v = camera.fy * p.y / p.z + camera.cy;
    umin = std::min(umin, u);
    umax = std::max(umax, u);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  };
  // The clipped solid's corners are the corners in front and the points where edges cross the clip plane.
  constexpr double kClip = kNearestHit * 0.5;
  for (const Vec3& p : c)
    if (p.z > kClip) take(p);
  for (const auto& [i, j] : edges) {
    const Vec3 &a = c[static_cast<size_t>(i)], &b = c[static_cast<size_t>(j)];
    if ((a.z > kClip) == (b.z > kClip)) continue;
    const double f = (kClip - a.z) / (b.z - a.z);
    take({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, kClip});
  }
  if (!(umin <= umax)) return {};
  const auto clampTo = [](double value, int size) {
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(size)));
  };
  return {clampTo(std::floor(umin) - 1, camera.width), clampTo(std::ceil(umax) + 1, camera.width),
          clampTo(std::floor(vmin) - 1, camera.height), clampTo(std::ceil(vmax) + 1, camera.height)};
}

PixelBounds BoxBounds(const SyntheticScene::Camera& camera, const Vec3& lo, const Vec3& hi) {
  std::array<Vec3, 8> corners;
  for (size_t k = 0; k < 8; ++k)
    corners[k] = {(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
  static constexpr std::array<std::pair<int, int>, 12> kEdges{
      {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
  return BoundsOf(camera, corners, kEdges);
}

PixelBounds WallBounds(const SyntheticScene::Camera& camera, const SyntheticScene::FacadeWall& w,
                       double groundZ) {
  const std::array<Vec3, 4> corners{{{w.x0, w.y0, groundZ},
                                     {w.x1, w.y1, groundZ},
                                     {w.x1, w.y1, groundZ + w.height},
                                     {w.x0, w.y0, groundZ + w.height}}};
  static constexpr std::array<std::pair<int, int>, 4> kEdges{{{0, 1}, {1, 2}, {2, 3}, {3, 0}}};
  return BoundsOf(camera, corners, kEdges);
}

// What one pixel shows: the nearest surface's ray parameter, its region and object.
struct PixelHit {
  double t;
  SyntheticScene::Region region;
  int32_t object;
};

}  // namespace

// Draws what every pixel's centre ray meets, row by row, as Cast would answer it for that ray: the ground
// first, then each surface over the pixels its bounds cover, in Cast's order and with its comparisons, so
// that the nearest surface wins each pixel exactly as there. `shade(v, hits, dirs)` receives each row of
// [first, last) with its rays.
template <class Shade>
void SyntheticScene::DrawRows(const Camera& camera, int first, int last, Shade&& shade) const {
  const int w = camera.width;
  constexpr double kNone = std::numeric_limits<double>::infinity();
  const CameraAxes axes(camera.utmPose.q);
  const Vec3 o = camera.utmPose.t;
  struct Surface {
    PixelBounds bounds;
    int kind;  // 0 wall, 1 tree, 2 person, 3 recognisable
    size_t index;
  };
  std::vector<WallFrom> walls;
  walls.reserve(buildings.size());
  for (const FacadeWall& f : buildings)
    walls.emplace_back(f, groundZ, o);
  std::vector<Surface> surfaces;
  const auto add = [&](int kind, size_t index, const PixelBounds& b) {
    if (b.u0 < b.u1 && b.v0 < b.v1 && b.v1 > first && b.v0 < last) surfaces.push_back({b, kind, index});
  };
  for (size_t i = 0; i < buildings.size(); ++i)
    add(0, i, WallBounds(camera, buildings[i], groundZ));
  for (const auto& [kind, columns] : {std::pair{1, &trees}, std::pair{2, &people}})
    for (size_t i = 0; i < columns->size(); ++i) {
      const Column& c = (*columns)[i];
      add(kind, i,
          BoxBounds(camera, {c.x - c.radius, c.y - c.radius, groundZ},
                    {c.x + c.radius, c.y + c.radius, groundZ + c.height}));
    }
  for (size_t i = 0; i < recognisables.size(); ++i) {
    const Recognisable& r = recognisables[i];
    add(3, i, BoxBounds(camera, r.position - r.size * 0.5, r.position + r.size * 0.5));
  }
  std::vector<double> xs(static_cast<size_t>(w));
  for (int u = 0; u < w; ++u)
    xs[static_cast<size_t>(u)] = ((u + 0.5) - camera.cx) / camera.fx;
  std::vector<Vec3> dirs(static_cast<size_t>(w));
  std::vector<PixelHit> hits(static_cast<size_t>(w));
  for (int v = first; v < last; ++v) {
    const double ly = ((v + 0.5) - camera.cy) / camera.fy;
    for (int u = 0; u < w; ++u) {
      const Vec3 d = axes.Ray(xs[static_cast<size_t>(u)], ly);
      dirs[static_cast<size_t>(u)] = d;
      const double t = HitGround(groundZ, o, d);
      hits[static_cast<size_t>(u)] = {t, t < kNone ? Ground : Sky, -1};
    }
    for (const Surface& s : surfaces) {
      if (v < s.bounds.v0 || v >= s.bounds.v1) continue;
      for (int u = s.bounds.u0; u < s.bounds.u1; ++u) {
        PixelHit& hit = hits[static_cast<size_t>(u)];
        const Vec3& d = dirs[static_cast<size_t>(u)];
        if (s.kind == 0) {
          double t = 0;
          bool window = false;
          if (walls[s.index].Hit(d, hit.t, &t, &window)) hit = {t, window ? Window : Facade, -1};
          continue;
        }
        const double t = s.kind == 3 ? HitBox(recognisables[s.index], o, d)
                                     : HitColumn((s.kind == 1 ? trees : people)[s.index], groundZ, o, d);
        if (t < hit.t)
          hit = {t,
                 s.kind == 1   ? Tree
                 : s.kind == 2 ? Person
                               : Object,
                 s.kind == 3 ? static_cast<int32_t>(s.index) : -1};
      }
    }
    for (int u = 0; u < w; ++u) {
      PixelHit& hit = hits[static_cast<size_t>(u)];
      // Beyond the farthest distance a surface shows at. A ray is at least as long as its depth (1) and
      // short of twice it, so only hits in between need their length.
      if (hit.t < kMaxDistance * 0.5) continue;
      if (hit.t == kNone || hit.t * dirs[static_cast<size_t>(u)].Norm() > kMaxDistance) hit = {0, Sky, -1};
    }
    shade(v, hits.data(), dirs.data());
  }
}

// Rows [0, h) in bands of even rows, each band on its own thread (the first on the calling thread); the
// bands write apart from each other.
template <class Band>
void SyntheticScene::InBands(int h, int bands, Band&& band) {
  if (bands <= 1) {
    band(0, h);
    return;
  }
  const int rowsPerBand = ((h + bands - 1) / bands + 1) & ~1;
  std::vector<std::thread> threads;
  for (int first = rowsPerBand; first < h; first += rowsPerBand)
    threads.emplace_back([&band, first, last = std::min(h, first + rowsPerBand)] { band(first, last); });
  band(0, std::min(h, rowsPerBand));
  for (std::thread& t : threads)
    t.join();
}

int SyntheticScene::BandsFor(int width, int height) {
  // The camera texture's picture is drawn every frame and the HD picture holds 1.5 million pixels: pictures
  // from the texture's size up are drawn on a few threads.
  if (static_cast<long>(width) * height <= 320L * 240) return 1;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

SyntheticScene::Region SyntheticScene::SceneRegion(const Camera& camera, int u, int v) const {
  return Cast(camera.utmPose.t, RayDirection(camera, u + 0.5, v + 0.5)).region;
}

SyntheticScene::Region SyntheticScene::PixelRegion(const Camera& camera, int u, int v,
                                                   uint32_t frameId) const {
  const int blockW = std::max(1, camera.width / 80), blockH = std::max(1, camera.height / 60);
  if (v < blockH && u < blockW * kMarkBits) {
    const int bit = kMarkBits - 1 - u / blockW;
    return ((frameId >> bit) & 1u) ? MarkOn : MarkOff;
  }
  return SceneRegion(camera, u, v);
}

void SyntheticScene::DrawFrameMark(int width, int height, uint32_t frameId, uint8_t* out) {
  const int blockW = std::max(1, width / 80), blockH = std::max(1, height / 60);
  uint8_t* vu = out + static_cast<size_t>(width) * height;
  const int markW = std::min(width, blockW * kMarkBits);
  for (int v = 0; v < std::min(height, blockH); ++v)
    for (int u = 0; u < markW; ++u) {
      const int bit = kMarkBits - 1 - u / blockW;
      const Yuv c = RegionColor(((frameId >> bit) & 1u) ? MarkOn : MarkOff);
      out[static_cast<size_t>(v) * width + u] = c.y;
      if ((v & 1) == 0 && (u & 1) == 0) {
        uint8_t* p = vu + static_cast<size_t>(v / 2) * width + u;
        p[0] = c.v;
        p[1] = c.u;
      }
    }
}

void SyntheticScene::RenderNv21(const Camera& camera, uint32_t frameId, uint8_t* out) const {
  const int w = camera.width, h = camera.height;
  uint8_t* vu = out + static_cast<size_t>(w) * h;
  Yuv colours[Object + 1];
  for (int r = Sky; r <= Object; ++r)
    colours[r] = RegionColor(static_cast<Region>(r));
  // Each row's pixels, and the chroma of each 2x2 block from its top-left pixel.
  InBands(h, BandsFor(w, h), [&](int first, int last) {
    DrawRows(camera, first, last, [&](int v, const PixelHit* hits, const Vec3*) {
      uint8_t* luma = out + static_cast<size_t>(v) * w;
      uint8_t* chroma = (v & 1) == 0 ? vu + static_cast<size_t>(v / 2) * w : nullptr;
      for (int u = 0; u < w; ++u) {
        Yuv c;
        if (hits[u].region == Object) {
          const ObjectClassYuv k =
              ObjectClassColour(recognisables[static_cast<size_t>(hits[u].object)].class2D);
          c = {k.y, k.u, k.v};
        } else {
          c = colours[hits[u].region];
        }
        luma[u] = c.y;
        if (chroma != nullptr && (u & 1) == 0) {
          chroma[u] = c.v;
          chroma[u + 1] = c.u;
        }
      }
    });
  });
  DrawFrameMark(w, h, frameId, out);
}

void SyntheticScene::RenderDepth(const Camera& camera, uint16_t* out, int rowStrideSamples) const {
  const Vec3 forward = camera.utmPose.q.Rotate({0, 0, 1});
  DrawRows(camera, 0, camera.height, [&](int v, const PixelHit* hits, const Vec3* dirs) {
    for (int u = 0; u < camera.width; ++u) {
      double mm = 0;
      if (hits[u].region != Sky) mm = hits[u].t * dirs[u].Dot(forward) * 1000.0;
      out[static_cast<size_t>(v) * rowStrideSamples + u] =
          static_cast<uint16_t>(std::clamp(mm, 0.0, 65535.0));
    }
  });
}

std::vector<Vec3> SyntheticScene::VisiblePoints(const Camera& camera, double maxRange, int maxPoints) const {
  std::vector<Vec3> candidates;
  for (const FacadeWall& w : buildings) {
    const double len = std::hypot(w.x1 - w.x0, w.y1 - w.y0);
    for (double s = 0.5; s < len; s += 1.5)
      for (double z = 0.5; z < w.height; z += 1.5)
        candidates.push_back({w.x0 + (w.x1 - w.x0) * s / len, w.y0 + (w.y1 - w.y0) * s / len, groundZ + z});
  }
  for (const auto* columns : {&trees, &people})
    for (const Column& c : *columns)
      for (int k = 0; k < 8; ++k)
        for (double z = 0.3; z < c.height; z += 0.7) {
          const double a = k * kPi / 4;
          candidates.push_back({c.x + c.radius * std::cos(a), c.y + c.radius * std::sin(a), groundZ + z});
        }
  // Ground points on a 2 m grid around the camera, snapped so that they stay put as it moves.
  const double gx = std::floor(camera.utmPose.t.x / 2) * 2, gy = std::floor(camera.utmPose.t.y / 2) * 2;
  for (int i = -10; i <= 10; ++i)
    for (int j = -10; j <= 10; ++j)
      candidates.push_back({gx + 2 * i + 0.5, gy + 2 * j + 0.5, groundZ});

  std::vector<Vec3> visible;
  const Rigid toCamera = camera.utmPose.Inverse();
  for (const Vec3& p : candidates) {
    const Vec3 c = toCamera.Apply(p);
    if (c.z < 0.3 || c.z > maxRange) continue;
    const double u = camera.fx * c.x / c.z + camera.cx, v = camera.fy * c.y / c.z + camera.cy;
    if (u < 0 || v < 0 || u >= camera.width || v >= camera.height) continue;
    // Occluded when the ray from the camera meets another surface clearly before the point.
    const Vec3 dir = p - camera.utmPose.t;
    const Hit hit = Cast(camera.utmPose.t, dir);
    if (hit.region != Sky && hit.distance < 0.98) continue;
    visible.push_back(p);
    if (static_cast<int>(visible.size()) >= maxPoints) break;
  }
  return visible;
}

SyntheticScene::View SyntheticScene::Seen(const Camera& camera, size_t index) const {
  View view;
  if (index >= recognisables.size()) return view;
  const Recognisable& r = recognisables[index];
  const Rigid toCamera = camera.utmPose.Inverse();
  const Vec3 o = camera.utmPose.t;
  view.distance = (r.position - o).Norm();
  const double half[3] = {r.size.x / 2, r.size.y / 2, r.size.z / 2};
  int samples = 0, visible = 0;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      // The face whose outward normal is +-axis; only faces towards the camera are seen.
      Vec3 centre = r.position;
      double* c[3] = {&centre.x, &centre.y, &centre.z};
      *c[axis] += side * half[axis];
      const double toward[3] = {o.x - centre.x, o.y - centre.y, o.z - centre.z};
      if (toward[axis] * side <= 0) continue;
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (int i = 0; i < kViewGrid; ++i)
        for (int j = 0; j < kViewGrid; ++j) {
          Vec3 p = centre;
          double* q[3] = {&p.x, &p.y, &p.z};
          *q[u] += ((i + 0.5) / kViewGrid * 2 - 1) * half[u];
          *q[v] += ((j + 0.5) / kViewGrid * 2 - 1) * half[v];
          ++samples;
          const Vec3 inCamera = toCamera.Apply(p);
          if (inCamera.z < 0.3) continue;
          const double pu = camera.fx * inCamera.x / inCamera.z + camera.cx;
          const double pv = camera.fy * inCamera.y / inCamera.z + camera.cy;
          if (pu < 0 || pv < 0 || pu >= camera.width || pv >= camera.height) continue;
          // The point on a face towards the camera is where its ray enters the box: seen when nothing is
          // met before it.
          const Hit hit = Cast(o, p - o);
          if (hit.region == Object && hit.object == static_cast<int32_t>(index)) ++visible;
        }
    }
  view.share = samples > 0 ? static_cast<double>(visible) / samples : 0;
  return view;
}

uint32_t SyntheticScene::DecodeFrameMark(const uint8_t* luma, int width, int height, int rowStride) {
  const int blockW = std::max(1, width / 80), blockH = std::max(1, height / 60);
  uint32_t id = 0;
  for (int bit = 0; bit < kMarkBits; ++bit) {
    const uint8_t y = luma[static_cast<size_t>(blockH / 2) * rowStride + bit * blockW + blockW / 2];
    id = (id << 1) | (y > 128 ? 1u : 0u);
  }
  return id;
}

std::optional<uint32_t> SyntheticScene::ReadFrameMark(const uint8_t* luma, int width, int height,
                                                      int rowStride) {
  const int blockW = std::max(1, width / 80), blockH = std::max(1, height / 60);
  if (luma == nullptr || blockW * kMarkBits > width || blockH > height) return std::nullopt;
  const int on = RegionColor(MarkOn).y, off = RegionColor(MarkOff).y;
  // A lossy codec rings a little around the blocks' edges; within their middle it keeps the two levels well
  // apart from every colour of the scene.
  const int tolerance = (on - off) / 8;
  const int x0 = blockW / 4, x1 = std::max(x0 + 1, blockW - blockW / 4);
  const int y0 = blockH / 4, y1 = std::max(y0 + 1, blockH - blockH / 4);
  uint32_t id = 0;
  for (int bit = 0; bit < kMarkBits; ++bit) {
    int ones = 0, zeros = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const int v = luma[static_cast<size_t>(y) * rowStride + bit * blockW + x];
        if (std::abs(v - on) <= tolerance)
          ++ones;
        else if (std::abs(v - off) <= tolerance)
          ++zeros;
        else
          return std::nullopt;
      }
    if (ones > 0 && zeros > 0) return std::nullopt;
    id = (id << 1) | (ones > 0 ? 1u : 0u);
  }
  return id;
}

}  // namespace standin::trevane
