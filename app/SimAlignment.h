// How vessa-sim measures the alignment of the virtual world against ground truth: the virtual-world camera
// (scene frame) is turned back into a UTM camera position and heading and compared with the tracking
// engine's ground-truth camera of the same frame; the errors of a run are gathered as mean, worst, the
// first one and a series over time. The same conversions turn the engine's SLAM poses into UTM for the
// tracked path.
//
// Frames: UTM x east, y north, z height (metres); headings in degrees clockwise from north, of the optical
// axis. Scene frame of a site with 2D offset o (UTM metres): scene (x, y, z) = (o.x - east, height,
// o.y - north), the mirror the system draws the virtual world in. Every scene position the harness reports
// in UTM (the camera, content, routes) comes back through SceneToUtm with the offset the system converts
// with (SystemSiteOffset).
//
// Pure values, any thread; but SystemSiteOffset, which reads the system's state on the main thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace vessa::app {

using SimVec3 = std::array<double, 3>;
using SimQuat = std::array<double, 4>;  // x, y, z, w

// The site offset the system converts between UTM and the scene with (UTM metres, widened from the single
// precision it keeps), and whether the world manager's last check took it from a current site. The scene
// keeps the offset it was drawn with while no site is current; before the first site it is (0, 0).
struct SimSiteOffset {
  std::array<double, 2> offset{};
  bool current = false;
};

// A camera in UTM: position and the heading of its optical axis.
struct SimUtmCamera {
  SimVec3 position{};       // east, north, height (metres)
  double headingDeg = 0.0;  // [0, 360)
};

// One comparison at one frame.
struct SimErrorSample {
  double t = 0.0;               // scenario seconds
  double positionMetres = 0.0;  // distance between the two positions (3D)
  double yawDeg = 0.0;          // heading difference the smaller way round, [0, 180]
};

struct SimErrorStats {
  std::size_t samples = 0;
  double positionMean = 0.0;
  double positionWorst = 0.0;
  double positionWorstAt = 0.0;  // scenario seconds
  double yawMean = 0.0;
  double yawWorst = 0.0;
  double yawWorstAt = 0.0;
  std::optional<SimErrorSample> first;  // the first comparison of the run
  std::vector<SimErrorSample> series;   // the first comparison of each interval of the series
};

class SimAlignment {
 public:
  // A scene position in UTM (east, north, height): the inverse of the system's UTM-to-scene conversion.
  static SimVec3 SceneToUtm(const SimVec3& scenePosition, const std::array<double, 2>& siteOffset);
  static SimSiteOffset SystemSiteOffset();
  // The virtual-world camera: scene position and the scene direction of its forward axis.
  static SimUtmCamera FromScene(const SimVec3& scenePosition, const SimVec3& sceneForward,
                                const std::array<double, 2>& siteOffset);
  // The engine's ground-truth camera: UTM position and the rotation of camera axes (x right, y down,
  // z forward) into UTM.
  static SimUtmCamera FromGroundTruth(const SimVec3& utmPosition, const SimQuat& utmRotation);
  // A position of the engine's SLAM frame (right-handed, y up) in UTM, through the UTM pose of that
  // frame's origin.
  static SimVec3 SlamToUtm(const SimVec3& slamPosition, const SimVec3& originPosition,
                           const SimQuat& originRotation);

  static SimErrorSample Compare(double t, const SimUtmCamera& seen, const SimUtmCamera& truth);
  // Heading of a UTM direction (east, north, height); 0 for a vertical one.
  static double Heading(const SimVec3& utmDirection);
  // |a - b| the smaller way round, [0, 180].
  static double HeadingDifference(double aDeg, double bDeg);
  static SimVec3 Rotate(const SimQuat& q, const SimVec3& v);
};

// Gathers the comparisons of a run.
class SimErrorAccumulator {
 public:
  explicit SimErrorAccumulator(double seriesIntervalSeconds = 1.0) : interval_(seriesIntervalSeconds) {}

  void Add(const SimErrorSample& sample);
  // Mean and worst of what was added (all zero with no sample).
  const SimErrorStats& stats() const { return stats_; }

 private:
  double interval_;
  double positionSum_ = 0.0;
  double yawSum_ = 0.0;
  std::optional<double> nextSeriesAt_;
  SimErrorStats stats_;
};

}  // namespace vessa::app
