// Occlusion end to end on the occlusion visit (assets/sim/occlusion-visit.json): a phone with a depth camera
// ("QRB" in its terminal type) walks east through the hall garden towards a person standing before the toilet
// sign, whose occlusion checker counts the phone near within its range, stays there and walks back. Coming
// within the range while Tracking switches occlusion on: depth goes on in the session configuration, the
// occlusion library's result becomes ready and the composite changes the AR picture; leaving the range
// switches it off at the end of that frame. The same walk on the sample visit's phone (no depth camera)
// switches depth on but never composites.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/common/PhotoPixels.h"
#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

const std::string& ScenarioPath() {
  static const std::string path = std::string(VESSA_SOURCE_DIR) + "/assets/sim/occlusion-visit.json";
  return path;
}

Json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in);
}

// The sign that carries the occlusion checker, in UTM metres (east, north, height above sea level), and the
// checker's range.
struct Checker {
  double e = 0, n = 0, z = 0;
  double range = 0;
};
Checker TheChecker() {
  const Json site = ReadJson(std::string(VESSA_SOURCE_DIR) + "/assets/site/site.json");
  for (const auto& world : site["worlds"])
    for (const auto& sign : world.value("signs", Json::array()))
      if (sign.contains("occlusionRange"))
        return {sign["position"][0].get<double>(), sign["position"][1].get<double>(),
                site["groundHeight"].get<double>() + sign["position"][2].get<double>(),
                sign["occlusionRange"].get<double>()};
  return {};
}

// The true camera position at scenario time t (the trajectory's straight legs).
std::array<double, 3> TruthAt(const Json& trajectory, double t) {
  const auto at = [&](std::size_t i, int k) { return trajectory[i]["position"][k].get<double>(); };
  for (std::size_t i = 0; i + 1 < trajectory.size(); ++i) {
    const double t0 = trajectory[i]["t"].get<double>(), t1 = trajectory[i + 1]["t"].get<double>();
    if (t > t1) continue;
    const double s = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
    return {at(i, 0) + s * (at(i + 1, 0) - at(i, 0)), at(i, 1) + s * (at(i + 1, 1) - at(i, 1)),
            at(i, 2) + s * (at(i + 1, 2) - at(i, 2))};
  }
  const std::size_t last = trajectory.size() - 1;
  return {at(last, 0), at(last, 1), at(last, 2)};
}

// Scenario seconds at which the true camera comes within the checker's range and leaves it again.
struct Crossings {
  std::optional<double> enter, leave;
};
Crossings TrueCrossings(const Json& scenario, const Checker& c) {
  Crossings out;
  bool inside = false;
  const double duration = scenario["sim"]["duration"].get<double>();
  for (double t = 0; t <= duration; t += 0.001) {
    const auto p = TruthAt(scenario["engine"]["trajectory"], t);
    const bool now = std::hypot(p[0] - c.e, p[1] - c.n, p[2] - c.z) < c.range;
    if (now && !inside && !out.enter) out.enter = t;
    if (!now && inside && !out.leave) out.leave = t;
    inside = now;
  }
  return out;
}

class OcclusionVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch;
    supported_ = new SimVisit(SimVisit::Play(scratch_->dir() / "supported", {"--scenario", ScenarioPath()}));
    Json scenario = ReadJson(ScenarioPath());
    scenario["host"]["environment"]["terminalType"] =
        SimVisit::Sample()["host"]["environment"]["terminalType"];
    unsupported_ = new SimVisit(SimVisit::PlayScenario(scratch_->dir() / "unsupported", scenario));
  }
  static void TearDownTestSuite() {
    delete supported_;
    delete unsupported_;
    delete scratch_;
  }
  static void ExpectPlayed(const SimVisit& visit) {
    ASSERT_TRUE(visit.run.started) << "vessa-sim must start";
    ASSERT_EQ(visit.run.status, 0) << "the occlusion visit's expectations must hold:\n" << visit.run.output;
    ASSERT_TRUE(visit.summary["occlusion"].is_object())
        << "walking into the checker's range while Tracking switches occlusion on\n"
        << visit.run.output;
    ASSERT_EQ(visit.summary["occlusion"]["spans"].size(), 1u)
        << "one walk into the range and out of it is one span\n"
        << visit.summary["occlusion"].dump(2);
  }
  static const Json& Span(const SimVisit& visit) { return visit.summary["occlusion"]["spans"][0]; }

  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* supported_ = nullptr;
  static inline SimVisit* unsupported_ = nullptr;
};

// The checker measures from the virtual-world camera, which the cloud aligns within its noise (0.15 m per
// axis: four deviations on three axes and the drift left between localisations stay under a metre): walking
// at 1.75 m/s the span's ends may lie that many seconds from the true crossings.
constexpr double kSpanTolerance = 1.0 / 1.75;

TEST_F(OcclusionVisit, OnWithinTheCheckersRangeWhileTrackingAndOffAfterLeavingIt) {
  ExpectPlayed(*supported_);
  const Json scenario = ReadJson(ScenarioPath());
  const Checker checker = TheChecker();
  ASSERT_GT(checker.range, 0) << "a site sign carries the occlusion checker";
  const Crossings truth = TrueCrossings(scenario, checker);
  ASSERT_TRUE(truth.enter && truth.leave) << "the visit walks into the checker's range and out of it";
  const Json& span = Span(*supported_);
  EXPECT_EQ(span["startStatus"], "Tracking") << "occlusion starts only while the session is Tracking";
  EXPECT_GE(span["start"].get<double>(), supported_->summary["tracking"]["t"].get<double>());
  EXPECT_NEAR(span["start"].get<double>(), *truth.enter, kSpanTolerance) << "on once the phone is in range";
  ASSERT_TRUE(span["end"].is_number()) << "leaving the range switches occlusion off\n" << span.dump(2);
  EXPECT_NEAR(span["end"].get<double>(), *truth.leave, kSpanTolerance)
      << "off once the phone has left the range";
  EXPECT_EQ(span["depth"]["on"], true) << "depth is on in the session configuration while occlusion runs";
  EXPECT_EQ(span["depth"]["offAfter"], true) << "and off once it stopped";
  EXPECT_NE(supported_->run.output.find("occlusion      1 span, device supported"), std::string::npos)
      << supported_->run.output;
}

TEST_F(OcclusionVisit, ReadyWhileOn) {
  ExpectPlayed(*supported_);
  const Json& span = Span(*supported_);
  EXPECT_EQ(span["supported"], true) << "a \"QRB\" terminal type has a depth camera";
  ASSERT_TRUE(span["ready"]["at"].is_number()) << "the library's first result makes the composite ready\n"
                                               << span.dump(2);
  EXPECT_LE(span["ready"]["at"].get<double>() - span["start"].get<double>(), 0.2)
      << "the first processed frames make the result ready";
  EXPECT_EQ(span["ready"]["framesBefore"].get<int>() + span["ready"]["frames"].get<int>(),
            span["frames"].get<int>())
      << "once ready, ready in every frame until occlusion stops\n"
      << span.dump(2);
  EXPECT_GT(span["ready"]["frames"].get<int>(), 100) << "ready for the seconds spent in range";
}

TEST_F(OcclusionVisit, TheCompositeRunsOverEveryReadyFrameAndChangesThePicture) {
  ExpectPlayed(*supported_);
  const Json& composite = Span(*supported_)["composite"];
  EXPECT_GE(composite["frames"].get<int>(), Span(*supported_)["ready"]["frames"].get<int>())
      << "every ready frame's picture goes through the composite\n"
      << composite.dump();
  EXPECT_EQ(composite["unmeasured"], 0) << "each composite's picture was compared\n" << composite.dump();
  EXPECT_GT(composite["personPixels"].get<long long>(), 0) << "the person is in view while in range";
  EXPECT_GT(composite["changedPixels"].get<long long>(), 0)
      << "the composite puts the camera's person over the rendered picture";
  // The composite turns and crops the library's pictures onto the screen as the engine's display transform
  // turns and crops the camera picture, so the person it pastes lies where the background shows the person:
  // all of it, and (within the area's small margin for the blurred mask edge) nothing else.
  EXPECT_GE(composite["personChanged"].get<double>(), 0.99 * composite["personPixels"].get<double>())
      << "the composite covers the person the background shows\n"
      << composite.dump();
  EXPECT_LE(composite["changedOutsidePerson"].get<double>(), 0.002 * composite["changedPixels"].get<double>())
      << "what the composite changes lies in the person's screen area\n"
      << composite.dump();
}

// The photo the host asks for while the composite runs is the composited picture: the camera's person, which
// the composite pastes over the rendered content from the occlusion library's colour picture, stands upright
// in it (far taller than wide), before the building that rises above the person's head.
TEST_F(OcclusionVisit, APhotoWhileCompositingShowsThePersonUprightInTheComposite) {
  using Region = vessa::test::PhotoPixels::Region;
  ExpectPlayed(*supported_);
  const Json& photos = supported_->summary["capture"]["photos"];
  ASSERT_EQ(photos.size(), 1u) << supported_->summary["capture"].dump(2);
  const Json& span = Span(*supported_);
  ASSERT_GT(photos[0]["t"].get<double>(), span["ready"]["at"].get<double>()) << "taken while compositing";
  ASSERT_LT(photos[0]["t"].get<double>(), span["end"].get<double>());
  const auto photo = vessa::test::PhotoPixels::Read(photos[0]["path"].get<std::string>());
  ASSERT_TRUE(photo.has_value());
  int left = photo->width(), right = -1, top = photo->height(), bottom = -1, pixels = 0;
  for (int y = 0; y < photo->height(); ++y)
    for (int x = 0; x < photo->width(); ++x)
      if (photo->RegionAt(x, y) == Region::Person) {
        ++pixels;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GT(pixels, 100) << "the person shows in the photo";
  EXPECT_GT(bottom - top, 2 * (right - left)) << "the person stands upright: far taller than wide";
  EXPECT_GT(static_cast<double>(pixels) / ((right - left + 1) * (bottom - top + 1)), 0.6)
      << "one standing figure, not scattered pixels";
  ASSERT_GT(top, 3);
  const auto above = photo->RegionAt((left + right) / 2, top - 3);
  EXPECT_TRUE(above == Region::Facade || above == Region::Window) << "the building stands behind and above";
}

// On a phone without a depth camera the start still switches depth on, but nothing is processed or
// composited.
TEST_F(OcclusionVisit, APhoneWithoutADepthCameraNeverComposites) {
  ExpectPlayed(*unsupported_);
  const Json& span = Span(*unsupported_);
  EXPECT_EQ(unsupported_->summary["occlusion"]["supported"], false);
  EXPECT_EQ(span["supported"], false);
  EXPECT_TRUE(span["ready"]["at"].is_null()) << span.dump(2);
  EXPECT_EQ(span["ready"]["frames"], 0);
  EXPECT_EQ(span["composite"]["frames"], 0) << "the picture passes through unchanged";
  EXPECT_EQ(span["depth"]["on"], true) << "the start switches depth on anyway";
  EXPECT_EQ(span["depth"]["offAfter"], true);
  const Crossings truth = TrueCrossings(ReadJson(ScenarioPath()), TheChecker());
  ASSERT_TRUE(truth.leave && span["end"].is_number()) << span.dump(2);
  EXPECT_NEAR(span["end"].get<double>(), *truth.leave, kSpanTolerance)
      << "off once the phone has left the range";
}

}  // namespace
