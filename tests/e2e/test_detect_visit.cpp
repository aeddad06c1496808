// Recognition end to end on the detect visit (assets/sim/detect-visit.json): the phone walks slowly into the
// hall garden's recognition region, the configuration and the region's three files download from the
// content stand-in into the recognition folder, the region is entered and 2D detection switched on; a fast
// walk inside trips the motion gate, which switches recognition off and back on once the phone is still;
// walking out leaves the region and switches recognition off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

const std::string& ScenarioPath() {
  static const std::string path = std::string(VESSA_SOURCE_DIR) + "/assets/sim/detect-visit.json";
  return path;
}

// The scenario time at which the trajectory point `index` is reached.
double TrajectoryTime(int index) {
  std::ifstream in(ScenarioPath());
  return Json::parse(in)["engine"]["trajectory"][index]["t"].get<double>();
}

class DetectVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch;
    visit_ = new SimVisit(SimVisit::Play(scratch_->dir(), {"--scenario", ScenarioPath()}));
  }
  static void TearDownTestSuite() {
    delete visit_;
    delete scratch_;
  }
  void SetUp() override {
    ASSERT_TRUE(visit_->run.started) << "vessa-sim must start";
    ASSERT_EQ(visit_->run.status, 0) << "the detect visit's expectations must hold:\n" << visit_->run.output;
    ASSERT_TRUE(visit_->summary.contains("recognition") && visit_->summary["recognition"].is_object())
        << "the summary reports recognition:\n"
        << visit_->summary.dump(2);
  }
  static const Json& R() { return visit_->summary["recognition"]; }

  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* visit_ = nullptr;
};

TEST_F(DetectVisit, TheRegionIsEnteredOnTheWayInAndLeftOnTheWayOut) {
  ASSERT_EQ(R()["regions"].size(), 1u) << R().dump(2);
  const Json& region = R()["regions"][0];
  EXPECT_EQ(region["name"], "hall_west");
  // The marker's range begins 4 m into the 0.5 m/s walk that starts at point 1; five samples 0.3 s apart.
  EXPECT_GT(region["entered"].get<double>(), TrajectoryTime(1) + 8.0 - 1.0);
  EXPECT_LT(region["entered"].get<double>(), TrajectoryTime(1) + 8.0 + 3.0);
  ASSERT_TRUE(region["left"].is_number()) << "walking out leaves the region";
  EXPECT_GT(region["left"].get<double>(), TrajectoryTime(5)) << "the region is left on the walk out";
}

TEST_F(DetectVisit, TheRegionsFilesDownloadIntoTheRecognitionFolder) {
  const std::filesystem::path folder = scratch_->dir() / "data" / "Detection";
  EXPECT_EQ(std::filesystem::path(R()["folder"].get<std::string>()), folder / "")
      << "the recognition folder is the data folder's Detection";
  const double entered = R()["regions"][0]["entered"].get<double>();
  std::vector<std::string> names;
  for (const auto& d : R()["downloads"]) {
    names.push_back(d["file"]);
    EXPECT_GE(d["t"].get<double>(), entered) << "files come once the region is entered";
  }
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "detectionInfo.json") << "the configuration comes first";
  for (const char* file :
       {"detectionInfo.json", "hall_west_2d.model", "hall_west_3d.db", "hall_west_fx.bundle"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file << " is reported";
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << file << " is in the recognition folder";
  }
}

TEST_F(DetectVisit, TheFastWalkTripsTheMotionGateAndWalkingOutSwitchesRecognitionOff) {
  const double fastFrom = TrajectoryTime(3), fastTo = TrajectoryTime(4);
  bool detectingInside = false, gateFailed = false, backOn = false;
  std::optional<double> failAt;
  for (const auto& m : R()["modes"]) {
    const double t = m["t"].get<double>();
    if (m["inside"] == true && m["recon2D"] == true && !failAt) detectingInside = true;
    if (m["gate"] == "fail" && !failAt) {
      failAt = t;
      gateFailed = true;
      EXPECT_EQ(m["recon2D"], false) << "a failed motion gate switches 2D detection off";
      EXPECT_EQ(m["recon3D"], false);
    }
    if (failAt && m["gate"] == "pass" && m["inside"] == true && m["recon2D"] == true) backOn = true;
  }
  EXPECT_TRUE(detectingInside) << "inside the region 2D detection runs\n" << R()["modes"].dump(2);
  ASSERT_TRUE(gateFailed) << "the fast walk trips the motion gate";
  EXPECT_GT(*failAt, fastFrom) << "not before the fast walk";
  EXPECT_LT(*failAt, std::min(fastFrom + 1.0, fastTo)) << "twelve frames into it";
  EXPECT_GE(R()["gateFails"].get<int>(), 1);
  EXPECT_TRUE(backOn) << "standing still again switches recognition back on";
  const Json& last = R()["modes"].back();
  EXPECT_EQ(last["inside"], false);
  EXPECT_EQ(last["recon2D"], false) << "outside the region recognition is off";
  EXPECT_EQ(last["recon3D"], false);
}

// Walked a street further north, the visit never comes within the marker's range: its recognition
// expectations must fail the run, naming what did not happen.
TEST(DetectVisitOutOfRange, ARegionNeverEnteredFailsTheVisit) {
  std::ifstream in(ScenarioPath());
  Json scenario = Json::parse(in);
  for (auto& point : scenario["engine"]["trajectory"])
    point["position"][1] = point["position"][1].get<double>() + 14.0;
  SimScratch scratch;
  const SimVisit visit = SimVisit::PlayScenario(scratch.dir(), scenario);
  ASSERT_TRUE(visit.run.started);
  EXPECT_EQ(visit.run.status, 1) << "an expectation that does not hold fails the run:\n" << visit.run.output;
  EXPECT_NE(visit.run.output.find("recognition region hall_west entered: never entered"), std::string::npos)
      << visit.run.output;
  EXPECT_NE(visit.run.output.find("recognition file hall_west_2d.model downloaded into"), std::string::npos);
}

}  // namespace
