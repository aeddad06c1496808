#include "standins/trevane/scenario/SyntheticScene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "standins/trevane/scenario/ObjectClassColour.h"

namespace standin::trevane {
namespace {

constexpr double kMaxDistance = 5000;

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
    if (t <= 1e-6) continue;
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
  double t0 = 1e-6, t1 = std::numeric_limits<double>::infinity();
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

Vec3 RayDirection(const SyntheticScene::Camera& camera, double u, double v) {
  const Vec3 local{(u - camera.cx) / camera.fx, (v - camera.cy) / camera.fy, 1.0};
  return camera.utmPose.q.Rotate(local);
}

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
  double bestT = std::numeric_limits<double>::infinity();
  if (d.z < 0) {
    const double t = (groundZ - o.z) / d.z;
    if (t > 0) {
      bestT = t;
      best.region = Ground;
    }
  }
  for (const FacadeWall& w : buildings) {
    // Solve o.xy + t d.xy = p0 + s (p1 - p0) for t > 0, 0 <= s <= 1.
    const double ex = w.x1 - w.x0, ey = w.y1 - w.y0;
    const double denom = d.x * ey - d.y * ex;
    if (std::abs(denom) < 1e-12) continue;
    const double px = w.x0 - o.x, py = w.y0 - o.y;
    const double t = (px * ey - py * ex) / denom;
    const double s = (px * d.y - py * d.x) / denom;
    if (t <= 1e-6 || t >= bestT || s < 0 || s > 1) continue;
    const double h = o.z + t * d.z - groundZ;
    if (h < 0 || h > w.height) continue;
    bestT = t;
    const double along = s * std::sqrt(ex * ex + ey * ey);
    const double a = std::fmod(along, 3.0), b = std::fmod(h, 3.5);
    best.region = (h > 1.0 && a > 0.8 && a < 2.2 && b > 1.0 && b < 2.6) ? Window : Facade;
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

void SyntheticScene::RenderNv21(const Camera& camera, uint32_t frameId, uint8_t* out) const {
  const int w = camera.width, h = camera.height;
  uint8_t* vu = out + static_cast<size_t>(w) * h;
  const int blockW = std::max(1, w / 80), blockH = std::max(1, h / 60);
  // Rows [first, last) (first even): each row's pixels, and the chroma of each 2x2 block from its top-left
  // pixel. Bands of rows write apart from each other.
  auto renderRows = [&](int first, int last) {
    for (int v = first; v < last; ++v) {
      for (int u = 0; u < w; ++u) {
        Yuv c;
        if (v < blockH && u < blockW * kMarkBits) {
          c = RegionColor(PixelRegion(camera, u, v, frameId));
        } else {
          const Hit hit = Cast(camera.utmPose.t, RayDirection(camera, u + 0.5, v + 0.5));
          if (hit.region == Object) {
            const ObjectClassYuv k =
                ObjectClassColour(recognisables[static_cast<size_t>(hit.object)].class2D);
            c = {k.y, k.u, k.v};
          } else {
            c = RegionColor(hit.region);
          }
        }
        out[static_cast<size_t>(v) * w + u] = c.y;
        if ((v & 1) == 0 && (u & 1) == 0) {
          uint8_t* p = vu + static_cast<size_t>(v / 2) * w + u;
          p[0] = c.v;
          p[1] = c.u;
        }
      }
    }
  };
  // The HD picture (1.5 million rays) is read every frame in a recognition region: it is cast in bands on a
  // few threads. The camera image stays on the calling thread.
  const int bands = w > 640 ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) : 1;
  if (bands == 1) {
    renderRows(0, h);
    return;
  }
  const int rowsPerBand = ((h + bands - 1) / bands + 1) & ~1;
  std::vector<std::thread> threads;
  for (int first = rowsPerBand; first < h; first += rowsPerBand)
    threads.emplace_back(renderRows, first, std::min(h, first + rowsPerBand));
  renderRows(0, std::min(h, rowsPerBand));
  for (std::thread& t : threads)
    t.join();
}

void SyntheticScene::RenderDepth(const Camera& camera, uint16_t* out, int rowStrideSamples) const {
  const Vec3 forward = camera.utmPose.q.Rotate({0, 0, 1});
  for (int v = 0; v < camera.height; ++v) {
    for (int u = 0; u < camera.width; ++u) {
      const Vec3 dir = RayDirection(camera, u + 0.5, v + 0.5);
      const Hit hit = Cast(camera.utmPose.t, dir);
      double mm = 0;
      if (hit.region != Sky) mm = hit.distance * dir.Dot(forward) * 1000.0;
      out[static_cast<size_t>(v) * rowStrideSamples + u] =
          static_cast<uint16_t>(std::clamp(mm, 0.0, 65535.0));
    }
  }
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

bool SyntheticScene::InView(const Camera& camera, size_t index, double* distance) const {
  if (index >= recognisables.size()) return false;
  const Recognisable& r = recognisables[index];
  const Vec3 c = camera.utmPose.Inverse().Apply(r.position);
  const double d = c.Norm();
  if (distance != nullptr) *distance = d;
  if (c.z < 0.3 || d > r.range) return false;
  const double u = camera.fx * c.x / c.z + camera.cx, v = camera.fy * c.y / c.z + camera.cy;
  if (u < 0 || v < 0 || u >= camera.width || v >= camera.height) return false;
  const Hit hit = Cast(camera.utmPose.t, r.position - camera.utmPose.t);
  return hit.region == Object && hit.object == static_cast<int32_t>(index);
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

}  // namespace standin::trevane
