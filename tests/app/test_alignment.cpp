// How the main job measures alignment: the virtual-world camera placed by the system's own conversion must
// come back as the UTM pose it was placed at, headings compare the short way round, the run's statistics
// keep mean, worst, the first comparison and a gap-keeping series, and the tracked path of a drift-free
// walk lies on the true path while a drifting one leaves it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "app/SimAlignment.h"
#include "app/SimRunner.h"
#include "foundation/Posed.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "session/VireConversion.h"
#include "world/ResourceManager.h"

namespace {

using vessa::app::SimAlignment;
using vessa::app::SimErrorAccumulator;
using vessa::app::SimQuat;
using vessa::app::SimVec3;

constexpr double kRad = std::numbers::pi / 180.0;

// Rotation of camera axes (x right, y down, z forward) into UTM for a heading (clockwise from north) and
// an elevation, as the ground truth and the cloud answers give it.
SimQuat CameraToUtm(double headingDeg, double pitchDeg) {
  const double h = headingDeg * kRad, p = pitchDeg * kRad;
  const SimVec3 f{std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p)};
  const SimVec3 r{std::cos(h), -std::sin(h), 0};
  const SimVec3 d{f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  // Columns r, d, f; matrix to quaternion.
  const double m00 = r[0], m01 = d[0], m02 = f[0], m10 = r[1], m11 = d[1], m12 = f[1], m20 = r[2], m21 = d[2],
               m22 = f[2];
  const double trace = m00 + m11 + m22;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
  }
  if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    return {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  }
  if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    return {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
  }
  const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
  return {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
}

TEST(SimAlignment, TheVirtualCameraComesBackAsTheUtmPoseItWasPlacedAt) {
  platform::engine::Engine engine;
  struct Case {
    SimVec3 utm;
    double heading, pitch;
    std::array<double, 2> offset;
    platform::engine::ScreenOrientation orientation;
    double tolerance;  // metres: the scene pose is single precision
  };
  using O = platform::engine::ScreenOrientation;
  const std::vector<Case> cases = {
      {{351200, 3456780, 5.5}, 0, 5, {351200, 3456780}, O::Portrait, 1e-3},
      {{351212.5, 3456771.25, 5.5}, 90, 0, {351200, 3456780}, O::Portrait, 1e-3},
      {{351190, 3456800, 7}, 181.5, -10, {351200, 3456780}, O::LandscapeLeft, 1e-3},
      {{351230, 3456760, 4}, 300, 20, {351200, 3456780}, O::LandscapeRight, 1e-3},
      {{351230, 3456760, 4}, 359.5, 0, {351200, 3456780}, O::Portrait, 1e-3},
      // With no site offset the scene holds whole UTM coordinates in single precision: a northing near
      // 3.46e6 keeps a quarter of a metre.
      {{351200.3, 3456780.3, 5.5}, 45, 0, {0, 0}, O::Portrait, 0.25},
  };
  for (const auto& c : cases) {
    engine.screen().SetOrientation(c.orientation);
    const SimQuat q = CameraToUtm(c.heading, c.pitch);
    Posed utm;
    utm.position = Vector3d(c.utm[0], c.utm[1], c.utm[2]);
    utm.rotation = Quaterniond(q[0], q[1], q[2], q[3]);
    const auto scene = Virelia::Utility::VireConversion::VpsPose2VessaPose(
        utm, platform::engine::Vector2(static_cast<float>(c.offset[0]), static_cast<float>(c.offset[1])));
    const auto forward = scene.rotation * platform::engine::Vector3::forward();
    const auto seen = SimAlignment::FromScene({scene.position.x, scene.position.y, scene.position.z},
                                              {forward.x, forward.y, forward.z}, c.offset);
    const std::string what = "heading " + std::to_string(c.heading) + " at " + std::to_string(c.utm[0]);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(seen.position[i], c.utm[i], c.tolerance) << "UTM axis " << i << ", " << what;
    EXPECT_LT(SimAlignment::HeadingDifference(seen.headingDeg, c.heading), 0.01)
        << "the optical axis of the placed camera keeps its heading, " << what << " -> " << seen.headingDeg;
    EXPECT_LT(SimAlignment::HeadingDifference(SimAlignment::FromGroundTruth(c.utm, q).headingDeg, c.heading),
              1e-6)
        << "the ground truth's heading is that of its z axis, " << what;
  }
}

// Content, routes and the camera come back to UTM through the offset the system converts with, as the
// scene holds them: with a site current, after the world manager's last check found none (the scene keeps
// the offset it was drawn with), and before the first site (no offset: whole UTM coordinates).
TEST(SimAlignment, ScenePositionsComeBackThroughTheOffsetTheSystemConvertsWith) {
  struct Case {
    const char* what;
    bool current;
    platform::engine::Vector2 offset;
    double tolerance;  // metres: the scene holds single precision
  };
  const Case cases[] = {
      {"a site current", true, {351200.0f, 3456780.0f}, 1e-3},
      {"no site current after one", false, {351200.0f, 3456780.0f}, 1e-3},
      {"before the first site", false, {0.0f, 0.0f}, 0.25},
  };
  const SimVec3 points[] = {{351212.5, 3456771.25, 5.5}, {351190.0, 3456800.0, -2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResourceManager::m_PositionOffset = {c.current, c.offset};
    const vessa::app::SimSiteOffset site = SimAlignment::SystemSiteOffset();
    EXPECT_EQ(site.current, c.current);
    for (const SimVec3& utm : points) {
      const Vector3d placed =
          Virelia::Utility::VireConversion::UtmToScene(Vector3d(utm[0], utm[1], utm[2]), c.offset);
      const platform::engine::Vector3 scene(static_cast<float>(placed.x), static_cast<float>(placed.y),
                                            static_cast<float>(placed.z));
      const SimVec3 back = SimAlignment::SceneToUtm({scene.x, scene.y, scene.z}, site.offset);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], utm[i], c.tolerance)
            << "a placed point comes back where it was placed, axis " << i;
    }
  }
  ResourceManager::m_PositionOffset = {};
}

TEST(SimAlignment, HeadingsCompareTheShortWayRound) {
  struct Case {
    double a, b, difference;
  };
  for (const auto& c : std::vector<Case>{{10, 350, 20},
                                         {0, 180, 180},
                                         {359.5, 0.5, 1},
                                         {90, 90, 0},
                                         {-10, 10, 20},
                                         {725, 5, 0},
                                         {100, 340, 120},
                                         {101, 340, 121}})
    EXPECT_NEAR(SimAlignment::HeadingDifference(c.a, c.b), c.difference, 1e-9) << c.a << " against " << c.b;
  EXPECT_DOUBLE_EQ(SimAlignment::Heading({0, 0, 1}), 0.0) << "a vertical direction has heading 0";
  EXPECT_NEAR(SimAlignment::Heading({-1, 0, 0}), 270.0, 1e-9) << "west";
  EXPECT_NEAR(SimAlignment::Heading({1, -1, 0}), 135.0, 1e-9) << "south-east";
}

TEST(SimAlignment, StatisticsKeepMeanWorstFirstAndAGapKeepingSeries) {
  SimErrorAccumulator acc(1.0);
  EXPECT_EQ(acc.stats().samples, 0u);
  EXPECT_FALSE(acc.stats().first);
  for (const auto& s : std::vector<vessa::app::SimErrorSample>{{2.0, 0.4, 1.0},
                                                               {2.5, 0.2, 3.0},
                                                               {3.0, 0.6, 2.0},
                                                               {3.6, 0.2, 0.0},
                                                               {9.2, 0.1, 0.5},
                                                               {9.9, 0.5, 0.5}})
    acc.Add(s);
  const auto& st = acc.stats();
  EXPECT_EQ(st.samples, 6u);
  EXPECT_NEAR(st.positionMean, 2.0 / 6, 1e-12);
  EXPECT_NEAR(st.yawMean, 7.0 / 6, 1e-12);
  EXPECT_DOUBLE_EQ(st.positionWorst, 0.6);
  EXPECT_DOUBLE_EQ(st.positionWorstAt, 3.0);
  EXPECT_DOUBLE_EQ(st.yawWorst, 3.0);
  EXPECT_DOUBLE_EQ(st.yawWorstAt, 2.5);
  ASSERT_TRUE(st.first);
  EXPECT_DOUBLE_EQ(st.first->t, 2.0);
  std::vector<double> times;
  for (const auto& s : st.series)
    times.push_back(s.t);
  EXPECT_EQ(times, (std::vector<double>{2.0, 3.0, 9.2}))
      << "one point at the first comparison of each second; the seconds without one stay a gap";
}

// A short walk played by the runner: the tracked path (the engine's SLAM camera through its origin) lies
// on the true path without drift and leaves it with drift.
class WalkPath : public ::testing::Test {
 protected:
  vessa::app::SimSummary Walk(double positionDriftPerMetre) {
    const auto file = dir_ / "walk.json";
    std::ofstream(file) << R"({"sim": {"duration": 4, "screen": {"width": 160, "height": 90}},
      "engine": {"slamOrigin": {"position": [500003, 4000001, 1.5], "yawDeg": 30},
        "trajectory": [{"t": 0, "position": [500000, 4000000, 1.5], "yawDeg": 60},
                       {"t": 4, "position": [500004, 4000003, 1.5], "yawDeg": 60}],
        "drift": {"positionPerMetre": )"
                        << positionDriftPerMetre << R"(, "yawDegPerMetre": 0}}})";
    vessa::app::SimOptions options;
    options.scenario = file.string();
    vessa::app::SimRunner runner(options);
    std::ostringstream out;
    runner.Run(out, false);
    return runner.summary();
  }
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-walk-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

TEST_F(WalkPath, TrackedPathFollowsTheTruthExactlyWithoutDriftAndLeavesItWithDrift) {
  const auto still = Walk(0.0);
  ASSERT_GE(still.path.size(), 4u) << "one path point a second";
  for (const auto& p : still.path) {
    EXPECT_NEAR(p.tracked[0], p.truth[0], 1e-3)
        << "without drift the tracked path is the true one, t " << p.t;
    EXPECT_NEAR(p.tracked[1], p.truth[1], 1e-3)
        << "without drift the tracked path is the true one, t " << p.t;
  }
  EXPECT_LT(still.slamDrift.positionWorst, 1e-3);

  const auto drifting = Walk(0.1);
  ASSERT_FALSE(drifting.path.empty());
  const auto& last = drifting.path.back();
  EXPECT_GT(std::hypot(last.tracked[0] - last.truth[0], last.tracked[1] - last.truth[1]), 0.2)
      << "0.1 m of drift a metre over about 4 m walked moves the tracked path off the true one";
  EXPECT_GT(drifting.slamDrift.positionWorst, 0.2) << "the engine's drift is measured";
}

}  // namespace
