// Recognition end to end on the recognition visit (assets/sim/recognition-visit.json): the detect visit's
// walk into the hall garden's region "hall_west", with a drum standing 6 m west of where the phone stops. The
// detector stand-in finds the drum's class colour in the HD frames, the switch hands over to the engine's
// object recognition, which recognises the drum from the region's object database, and the drum's effect
// appears at it; coupling holds back meanwhile; walking away resets recognition.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

const std::string& ScenarioPath() {
  static const std::string path = std::string(VESSA_SOURCE_DIR) + "/assets/sim/recognition-visit.json";
  return path;
}

Json Scenario() {
  std::ifstream in(ScenarioPath());
  return Json::parse(in);
}

class RecognitionVisit : public ::testing::Test {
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
    ASSERT_EQ(visit_->run.status, 0) << "the recognition visit's expectations must hold:\n"
                                     << visit_->run.output;
    ASSERT_TRUE(visit_->summary.contains("recognition") && visit_->summary["recognition"].is_object())
        << visit_->summary.dump(2);
  }
  static const Json& R() { return visit_->summary["recognition"]; }

  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* visit_ = nullptr;
};

TEST_F(RecognitionVisit, TwoDFindsTheDrumAndHandsOverToThreeD) {
  const Json& d = R()["detections"];
  ASSERT_TRUE(d["first"].is_number()) << "the detector finds boxes\n" << R().dump(2);
  EXPECT_EQ(d["classes"], Json::array({3})) << "only the drum's class is in view: " << d.dump();
  EXPECT_EQ(d["mostBoxes"], 1);
  const double entered = R()["regions"][0]["entered"].get<double>();
  EXPECT_GE(d["first"].get<double>(), entered) << "2D runs only inside the region";
  bool threeD = false;
  for (const auto& m : R()["modes"])
    if (m["mode"] == "3D" && m["t"].get<double>() >= d["first"].get<double>()) {
      threeD = true;
      EXPECT_EQ(m["recon3D"], true) << "in 3D mode the engine's object recognition is switched on";
      break;
    }
  EXPECT_TRUE(threeD) << "steady sightings of a mapped class hand over to 3D\n" << R()["modes"].dump(2);
  ASSERT_FALSE(R()["recognised3D"].empty());
  EXPECT_EQ(R()["recognised3D"][0]["id"], 0) << "the drum is 3D id 0 (the database's object 1)";
  EXPECT_GT(R()["recognised3D"][0]["t"].get<double>(), d["first"].get<double>());
  // Each recognition is listed with its span: the drum, let go while the walk turns away from it, is
  // recognised again on the way back, and let go for good when the region is left.
  const Json& spans = R()["recognised3D"];
  ASSERT_GE(spans.size(), 2u) << "a recognition after a letting go is listed again: " << spans.dump();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(spans[i]["id"], 0);
    ASSERT_TRUE(spans[i]["until"].is_number()) << "the visit ends reset: every recognition ended";
    EXPECT_GT(spans[i]["until"].get<double>(), spans[i]["t"].get<double>());
    if (i > 0) {
      EXPECT_GE(spans[i]["t"].get<double>(), spans[i - 1]["until"].get<double>());
    }
  }
}

TEST_F(RecognitionVisit, TheDrumsEffectAppearsAtTheDrum) {
  ASSERT_EQ(R()["effects"].size(), 1u) << R().dump(2);
  const Json& e = R()["effects"][0];
  EXPECT_EQ(e["id"], 0);
  EXPECT_NEAR(e["first"]["t"].get<double>(), R()["recognised3D"][0]["t"].get<double>(), 0.05)
      << "the effect shows in the frame the drum is recognised";
  // The engine places the drum in its drifting tracking frame: 2 % of the metres walked and 0.2 deg a metre
  // over the roughly 6 m walked by then put it a few decimetres off; 1 m is the visit's stated tolerance.
  ASSERT_TRUE(e["errorMetres"].is_number());
  EXPECT_LT(e["errorMetres"].get<double>(), 1.0) << e.dump();
  const Json drum = Scenario()["engine"]["scene"]["recognisables"][0];
  EXPECT_NEAR(e["first"]["utm"][2].get<double>(), drum["position"][2].get<double>(), 0.5)
      << "at the drum's height, not on the ground or at the camera";
}

TEST_F(RecognitionVisit, CouplingHoldsWhileThreeDRunsOrHoldsTheDrum) {
  const Json& c = R()["couplingHeld"];
  EXPECT_GE(c["spans"].get<int>(), 1);
  EXPECT_GT(c["seconds"].get<double>(), 5.0) << "held from the hand-over until the switch forgets the drum";
  EXPECT_EQ(c["recordsWhileHeld"], 0) << "no coupling record moves the tracking frame under the effect";
  EXPECT_GE(c["recordsOutside"].get<int>(), 1) << "coupling works outside 3D recognition";
}

TEST_F(RecognitionVisit, WalkingAwayResetsRecognition) {
  const Json& region = R()["regions"][0];
  ASSERT_TRUE(region["left"].is_number());
  EXPECT_GT(region["left"].get<double>(), R()["effects"][0]["last"]["t"].get<double>());
  EXPECT_EQ(R()["end"]["effectsShown"], 0) << "no effect is left behind";
  EXPECT_EQ(R()["end"]["holds3D"], false) << "no 3D id is held once the region is left";
  const Json& last = R()["modes"].back();
  EXPECT_EQ(last["recon2D"], false);
  EXPECT_EQ(last["recon3D"], false);
}

// The same walk with a drum the region's object database does not name: 2D still finds it and hands over,
// but the engine recognises nothing, so the visit's expectations fail naming the id never recognised.
TEST(RecognitionVisitUnknownObject, AnObjectTheDatabaseDoesNotNameIsNotRecognised) {
  Json scenario = Scenario();
  scenario["engine"]["scene"]["recognisables"][0]["name"] = "gong";
  SimScratch scratch;
  const SimVisit visit = SimVisit::PlayScenario(scratch.dir(), scenario);
  ASSERT_TRUE(visit.run.started);
  EXPECT_EQ(visit.run.status, 1) << visit.run.output;
  EXPECT_NE(visit.run.output.find("3D id 0 recognised: never recognised"), std::string::npos)
      << visit.run.output;
  ASSERT_TRUE(visit.summary["recognition"].is_object());
  EXPECT_EQ(visit.summary["recognition"]["detections"]["classes"], Json::array({3})) << "2D still finds it";
  EXPECT_TRUE(visit.summary["recognition"]["effects"].empty());
}

// A user's --data and --out given relative to the folder vessa-sim starts in: the visit goes as with
// absolute ones. The 3D database downloaded into the data folder is read back from it (once as a file
// address), so 3D recognises the drum.
TEST(RecognitionVisitRelativeDataFolder, TheDatabaseDownloadedIntoARelativeDataFolderIsRecognisedFrom) {
  SimScratch scratch;
  ASSERT_FALSE(scratch.dir().empty());
  // vessa-sim starts in the scratch folder (it inherits this process's folder; this suite runs alone in it).
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(scratch.dir());
  const SimProcess run =
      SimProcess::Run({"--scenario", ScenarioPath(), "--out", "out", "--data", "rel/data"});
  std::filesystem::current_path(started);
  ASSERT_TRUE(run.started) << "vessa-sim must start";
  EXPECT_EQ(run.status, 0) << "a relative data folder must not change the recognition visit's outcome:\n"
                           << run.output;
  const std::filesystem::path data = scratch.dir() / "rel" / "data";
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "Detection" / "hall_west_3d.db"))
      << "the data folder is the one named relative to where vessa-sim was started";
  const std::filesystem::path summaryFile = scratch.dir() / "out" / "summary.json";
  ASSERT_TRUE(std::filesystem::exists(summaryFile)) << "a relative --out gets the summary\n" << run.output;
  std::ifstream in(summaryFile);
  const Json summary = Json::parse(in);
  const Json& r = summary["recognition"];
  ASSERT_TRUE(r.is_object()) << summary.dump(2);
  ASSERT_FALSE(r["recognised3D"].empty()) << "3D recognition reads its database from the data folder\n"
                                          << r.dump(2);
  EXPECT_EQ(r["recognised3D"][0]["id"], 0);
  EXPECT_EQ(r["effects"].size(), 1u) << "the drum's effect, read from the data folder, is shown";
}

}  // namespace
