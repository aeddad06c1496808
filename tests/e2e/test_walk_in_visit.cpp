// Coupling end to end when the first localisation comes only after a long drifting walk: on the walk-in
// visit (tests/e2e/walk-in-visit.json) the phone walks 78 m into the courtyard before the first scan, so the
// app aligns its view from a SLAM pose that has drifted some 15 degrees and 9 m; the tracking engine must
// take that alignment from the scan's own record and keep it valid, and the later coupling records must only
// take away the drift that grows after it. Played once with coupling and once with --no-coupling, the
// coupled view must be no worse: its first alignment the same, its mean and worst errors no larger.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

const std::string& ScenarioPath() {
  static const std::string path = std::string(VESSA_SOURCE_DIR) + "/tests/e2e/walk-in-visit.json";
  return path;
}

// When the walk into the courtyard ends (scenario seconds) and the positioning noise of the visit.
struct WalkIn {
  double walkEnds = 0;
  double positionNoiseMetres = 0;
  double yawNoiseDeg = 0;
};
WalkIn ReadWalkIn() {
  std::ifstream in(ScenarioPath());
  const Json scenario = Json::parse(in);
  const Json& p = scenario["cloud"]["positioning"];
  return {scenario["engine"]["trajectory"][2]["t"].get<double>(), p.value("positionNoiseMetres", 0.0),
          p.value("yawNoiseDeg", 0.0)};
}

class WalkInVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch;
    coupled_ = new SimVisit(SimVisit::Play(scratch_->dir() / "coupled", {"--scenario", ScenarioPath()}));
    uncoupled_ = new SimVisit(
        SimVisit::Play(scratch_->dir() / "uncoupled", {"--scenario", ScenarioPath(), "--no-coupling"}));
  }
  static void TearDownTestSuite() {
    delete coupled_;
    delete uncoupled_;
    delete scratch_;
  }
  void SetUp() override {
    for (const SimVisit* v : {coupled_, uncoupled_}) {
      ASSERT_TRUE(v->run.started) << "vessa-sim must start";
      ASSERT_EQ(v->run.status, 0) << "the walk-in visit's expectations must hold:\n" << v->run.output;
      ASSERT_FALSE(v->summary.is_null()) << "--out must receive summary.json:\n" << v->run.output;
      ASSERT_EQ(v->summary["tracking"]["reached"], true) << "the scan after the walk must reach Tracking";
      ASSERT_GT(v->summary["alignment"]["samples"].get<int>(), 0) << "the view is aligned once Tracking";
    }
  }
  static const Json& On() { return coupled_->summary; }
  static const Json& Off() { return uncoupled_->summary; }

  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* coupled_ = nullptr;
  static inline SimVisit* uncoupled_ = nullptr;
};

TEST_F(WalkInVisit, TheFirstLocalisationComesAfterTheDriftingWalkAndIsCoupled) {
  const WalkIn walk = ReadWalkIn();
  EXPECT_GE(On()["tracking"]["t"].get<double>(), walk.walkEnds) << "the first success comes after the walk";
  EXPECT_GE(On()["alignment"]["first"]["t"].get<double>(), walk.walkEnds);
  EXPECT_GT(On()["slamDrift"]["yaw"]["worst"].get<double>(), 10.0)
      << "the SLAM pose has drifted well before the first localisation\n"
      << On()["slamDrift"].dump();
  EXPECT_EQ(On()["coupling"]["types"]["user"], 1) << "the scan's answer is coupled";
  EXPECT_GE(On()["coupling"]["types"]["auto"].get<int>(), 1) << "the coupling timer couples after it";
  EXPECT_EQ(Off()["coupling"]["records"], 0) << "with coupling off no record reaches the engine";
}

TEST_F(WalkInVisit, CouplingLeavesTheViewAlignedFromTheDriftedPoseWhereItIs) {
  const WalkIn walk = ReadWalkIn();
  // Standing still at the scan: the error is the cloud answer's noise (four standard deviations per axis)
  // plus the quarter metre the scene's single precision keeps.
  const double positionBound = 4 * walk.positionNoiseMetres * std::sqrt(3.0) + 0.25;
  const double yawBound = 4 * walk.yawNoiseDeg + 0.05;
  for (const Json* s : {&On(), &Off()}) {
    const bool coupled = s == &On();
    EXPECT_LE((*s)["alignment"]["first"]["position"].get<double>(), positionBound)
        << (coupled ? "coupled" : "uncoupled") << ": the first view sits within the positioning noise\n"
        << (*s)["alignment"].dump();
    EXPECT_LE((*s)["alignment"]["first"]["yaw"].get<double>(), yawBound)
        << (coupled ? "coupled" : "uncoupled") << ": the first view looks along the true heading";
  }
  EXPECT_NEAR(On()["alignment"]["first"]["position"].get<double>(),
              Off()["alignment"]["first"]["position"].get<double>(), 0.05)
      << "the scan's coupling record must not move the SLAM world the view was just aligned with";
  EXPECT_NEAR(On()["alignment"]["first"]["yaw"].get<double>(),
              Off()["alignment"]["first"]["yaw"].get<double>(), 0.1);
}

TEST_F(WalkInVisit, CouplingKeepsTheAlignmentNoWorseThanWithout) {
  const Json& on = On()["alignment"];
  const Json& off = Off()["alignment"];
  EXPECT_LE(on["position"]["worst"].get<double>(), off["position"]["worst"].get<double>() + 0.05)
      << "the worst position error of the coupled view must be no larger\ncoupled " << on.dump()
      << "\nuncoupled " << off.dump();
  EXPECT_LE(on["yaw"]["worst"].get<double>(), off["yaw"]["worst"].get<double>() + 0.1)
      << "the worst heading error of the coupled view must be no larger";
  EXPECT_LE(on["position"]["mean"].get<double>(), off["position"]["mean"].get<double>() + 0.05)
      << "and its mean position error";
  EXPECT_LE(on["yaw"]["mean"].get<double>(), off["yaw"]["mean"].get<double>() + 0.1)
      << "and its mean heading error";
}

}  // namespace
