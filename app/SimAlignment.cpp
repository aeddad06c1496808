/*
 * Converts scene, ground-truth and SLAM poses into UTM and measures how far the seen camera is
 * from the true one. FromScene and FromGroundTruth bring both cameras into the same form, Compare
 * turns the pair into one error sample, and SimErrorAccumulator folds the samples into running
 * statistics. Samples should be added in time order, because the series decides by time which of
 * them to keep.
 */
#include "app/SimAlignment.h"

#include <cmath>
#include <numbers>

#include "world/ResourceManager.h"

namespace vessa::app {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

}  // namespace

SimVec3 SimAlignment::Rotate(const SimQuat& q, const SimVec3& v) {
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // The quaternion need not have unit length, as it is divided by its norm. Written this way the
  // test also catches NaN; in both cases the vector comes back unrotated.
  if (!(n > 0)) return v;
  const double x = q[0] / n, y = q[1] / n, z = q[2] / n, w = q[3] / n;
  // v + 2 w (u x v) + 2 u x (u x v), u the vector part.
  const SimVec3 uv{y * v[2] - z * v[1], z * v[0] - x * v[2], x * v[1] - y * v[0]};
  const SimVec3 uuv{y * uv[2] - z * uv[1], z * uv[0] - x * uv[2], x * uv[1] - y * uv[0]};
  return {v[0] + 2 * (w * uv[0] + uuv[0]), v[1] + 2 * (w * uv[1] + uuv[1]), v[2] + 2 * (w * uv[2] + uuv[2])};
}

double SimAlignment::Heading(const SimVec3& d) {
  // A direction this close to vertical has no meaningful heading.
  if (std::hypot(d[0], d[1]) < 1e-12) return 0.0;
  // East goes first and north second, which gives clockwise angles from north: due east is 90, and
  // due west comes out as -90 and becomes 270.
  double h = std::atan2(d[0], d[1]) * kDegrees;
  if (h < 0) h += 360.0;
  // Adding 360 to a tiny negative angle can round to exactly 360, which would fall outside the
  // range.
  return h >= 360.0 ? h - 360.0 : h;
}

double SimAlignment::HeadingDifference(double a, double b) {
  // For 350 and 10 the difference is 340, which becomes 20.
  double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

SimVec3 SimAlignment::SceneToUtm(const SimVec3& p, const std::array<double, 2>& offset) {
  // With offset (500, 800), scene (10, 2, 30) becomes east 490, north 770, height 2.
  return {offset[0] - p[0], offset[1] - p[2], p[1]};
}

SimSiteOffset SimAlignment::SystemSiteOffset() {
  const auto& o = ResourceManager::m_PositionOffset;
  return {{static_cast<double>(o.offset.x), static_cast<double>(o.offset.y)}, o.active};
}

SimUtmCamera SimAlignment::FromScene(const SimVec3& p, const SimVec3& forward,
                                     const std::array<double, 2>& offset) {
  SimUtmCamera c;
  c.position = SceneToUtm(p, offset);
  // A direction takes the mirrored signs but not the offset.
  c.headingDeg = Heading({-forward[0], -forward[2], forward[1]});
  return c;
}

SimUtmCamera SimAlignment::FromGroundTruth(const SimVec3& position, const SimQuat& rotation) {
  SimUtmCamera c;
  c.position = position;
  c.headingDeg = Heading(Rotate(rotation, {0, 0, 1}));
  return c;
}

SimVec3 SimAlignment::SlamToUtm(const SimVec3& slam, const SimVec3& originPosition,
                                const SimQuat& originRotation) {
  const SimVec3 r = Rotate(originRotation, slam);
  return {originPosition[0] + r[0], originPosition[1] + r[1], originPosition[2] + r[2]};
}

SimErrorSample SimAlignment::Compare(double t, const SimUtmCamera& seen, const SimUtmCamera& truth) {
  SimErrorSample s;
  s.t = t;
  s.positionMetres = std::hypot(seen.position[0] - truth.position[0], seen.position[1] - truth.position[1],
                                seen.position[2] - truth.position[2]);
  s.yawDeg = HeadingDifference(seen.headingDeg, truth.headingDeg);
  return s;
}

void SimErrorAccumulator::Add(const SimErrorSample& s) {
  ++stats_.samples;
  positionSum_ += s.positionMetres;
  yawSum_ += s.yawDeg;
  stats_.positionMean = positionSum_ / static_cast<double>(stats_.samples);
  stats_.yawMean = yawSum_ / static_cast<double>(stats_.samples);
  if (!stats_.first) stats_.first = s;
  // The worst values start at 0, so the first sample must be let in explicitly; otherwise a first
  // error of 0 would leave its time unset.
  if (stats_.samples == 1 || s.positionMetres > stats_.positionWorst) {
    stats_.positionWorst = s.positionMetres;
    stats_.positionWorstAt = s.t;
  }
  if (stats_.samples == 1 || s.yawDeg > stats_.yawWorst) {
    stats_.yawWorst = s.yawDeg;
    stats_.yawWorstAt = s.t;
  }
  // A series point at the first comparison of each interval (intervals counted from the first one), so
  // gaps while not aligned stay gaps.
  if (!nextSeriesAt_ || s.t + 1e-9 >= *nextSeriesAt_) {
    stats_.series.push_back(s);
    const double base = nextSeriesAt_ ? *nextSeriesAt_ : s.t;
    // Skips whole intervals so that the grid stays tied to the first sample. With interval 1 and a
    // first sample at 0.4 the next point is due at 1.4; if the next sample comes at 3.7, three
    // steps move it to 4.4. The small tolerance absorbs rounding in the times.
    const double steps = interval_ > 0 ? std::floor((s.t + 1e-9 - base) / interval_) + 1 : 1;
    nextSeriesAt_ = base + steps * (interval_ > 0 ? interval_ : 0);
  }
}

}  // namespace vessa::app
