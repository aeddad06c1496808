// The main job end to end: the built vessa-sim run as a separate process, on the sample visit with no
// options but --out and --data, must reach Ready and Tracking, exit 0 and write a summary that says so,
// with the virtual world aligned within the positioning stand-in's noise; coupling must show its records
// and keep the worst alignment error below that of the same visit played with --no-coupling. A bad command
// line must be refused with exit status 2 and the usage text. The two visits are played once for the suite.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;
using Visit = SimVisit;

class SampleVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch;
    coupled_ = new Visit(Visit::Play(scratch_->dir() / "coupled"));
    uncoupled_ = new Visit(Visit::Play(scratch_->dir() / "uncoupled", {"--no-coupling"}));
  }
  static void TearDownTestSuite() {
    delete coupled_;
    delete uncoupled_;
    delete scratch_;
  }
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  static inline SimScratch* scratch_ = nullptr;
  static inline Visit* coupled_ = nullptr;
  static inline Visit* uncoupled_ = nullptr;
};

// The noise the sample visit gives the positioning stand-in.
struct Noise {
  double positionMetres = 0;
  double yawDeg = 0;
};
Noise SampleNoise() {
  std::ifstream in(std::string(VESSA_SOURCE_DIR) + "/assets/sim/sample-visit.json");
  const Json scenario = Json::parse(in);
  const Json& p = scenario["cloud"]["positioning"];
  return {p.value("positionNoiseMetres", 0.0), p.value("yawNoiseDeg", 0.0)};
}

TEST_F(SampleVisit, ReachesReadyAndExitsZero) {
  const SimProcess& run = coupled_->run;
  ASSERT_EQ(run.status, 0) << "the sample visit's expectations must hold:\n" << run.output;
  ASSERT_FALSE(coupled_->summary.is_null()) << "--out must receive summary.json:\n" << run.output;
  const Json& summary = coupled_->summary;
  EXPECT_EQ(summary["exitStatus"], 0);
  EXPECT_GT(summary["frames"].get<long long>(), 0);
  EXPECT_EQ(summary["expectations"]["held"], true) << summary.dump(2);
  EXPECT_TRUE(summary["quit"].is_null()) << "the sample visit plays its whole duration";
  EXPECT_EQ(summary["ready"]["reached"], true) << "the sample visit must reach Ready:\n" << run.output;
  EXPECT_TRUE(summary["ready"]["t"].is_number());
  EXPECT_NE(run.output.find("time to Ready  "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("vessaStart()"), std::string::npos)
      << "the host's messages are printed as the timeline:\n"
      << run.output;
}

// The sample visit's phone has no depth camera and its walk comes near no occlusion checker: occlusion is
// never switched on, and the summary has no occlusion span.
TEST_F(SampleVisit, OcclusionIsNeverOn) {
  ASSERT_FALSE(coupled_->summary.is_null()) << coupled_->run.output;
  ASSERT_TRUE(coupled_->summary.contains("occlusion")) << "the summary always has its occlusion entry";
  EXPECT_TRUE(coupled_->summary["occlusion"].is_null()) << "no occlusion span on the sample visit\n"
                                                        << coupled_->summary["occlusion"].dump(2);
  EXPECT_EQ(coupled_->run.output.find("\nocclusion "), std::string::npos)
      << "and no occlusion line in the printed summary\n"
      << coupled_->run.output;
}

TEST_F(SampleVisit, ReachesTrackingAlignedWithinThePositioningNoise) {
  ASSERT_FALSE(coupled_->summary.is_null()) << "--out must receive summary.json:\n" << coupled_->run.output;
  const Json& s = coupled_->summary;
  ASSERT_EQ(s["tracking"]["reached"], true) << "a scan of the sample visit must reach Tracking:\n"
                                            << coupled_->run.output;
  EXPECT_LE(s["tracking"]["t"].get<double>(), s["tracking"]["before"].get<double>());
  EXPECT_NE(coupled_->run.output.find("time to Tracking "), std::string::npos) << coupled_->run.output;
  ASSERT_GT(s["alignment"]["samples"].get<int>(), 0) << "the virtual world is shown once Tracking";
  // The first alignment is made standing still: its error is the cloud answer's noise, which stays
  // within four standard deviations per axis, plus the quarter metre the scene's single precision keeps.
  const Noise noise = SampleNoise();
  const double positionBound = 4 * noise.positionMetres * std::sqrt(3.0) + 0.25;
  const double yawBound = 4 * noise.yawDeg + 0.05;
  EXPECT_LE(s["alignment"]["first"]["position"].get<double>(), positionBound)
      << "the first aligned view must sit within the positioning noise of the truth\n"
      << s["alignment"].dump();
  EXPECT_LE(s["alignment"]["first"]["yaw"].get<double>(), yawBound)
      << "the first aligned view must look within the positioning noise of the true heading\n"
      << s["alignment"].dump();
  EXPECT_FALSE(s["alignment"]["series"].empty()) << "the error is given over time";
  EXPECT_GE(s["localisationRequests"].get<int>(), 1) << "the positioning stand-in received the scan";
}

TEST_F(SampleVisit, CouplingKeepsTheWorstAlignmentErrorBelowTheUncoupledRun) {
  ASSERT_FALSE(coupled_->summary.is_null()) << coupled_->run.output;
  ASSERT_FALSE(uncoupled_->summary.is_null()) << uncoupled_->run.output;
  const Json& on = coupled_->summary;
  const Json& off = uncoupled_->summary;
  ASSERT_EQ(uncoupled_->run.status, 0) << "the visit without coupling still holds its expectations:\n"
                                       << uncoupled_->run.output;
  EXPECT_EQ(on["coupling"]["switch"], true);
  EXPECT_EQ(off["coupling"]["switch"], false);
  EXPECT_EQ(off["coupling"]["records"], 0) << "with coupling off no record reaches the engine";
  EXPECT_GE(on["coupling"]["records"].get<int>(), 3)
      << "a walk of this length couples after scans and on the timer:\n"
      << on["coupling"].dump();
  EXPECT_GE(on["coupling"]["types"]["user"].get<int>(), 1) << "the scan's answer is coupled";
  EXPECT_GE(on["coupling"]["types"]["auto"].get<int>(), 1) << "the coupling timer asks for localisations";
  EXPECT_NE(coupled_->run.output.find("coupling       on, "), std::string::npos) << coupled_->run.output;
  EXPECT_LT(on["slamDrift"]["position"]["worst"].get<double>(),
            off["slamDrift"]["position"]["worst"].get<double>())
      << "coupling records take the engine's drift away";
  EXPECT_LT(on["alignment"]["position"]["worst"].get<double>(),
            off["alignment"]["position"]["worst"].get<double>())
      << "coupling must keep the worst position error of the aligned view smaller\ncoupled "
      << on["alignment"].dump() << "\nuncoupled " << off["alignment"].dump();
  EXPECT_LT(on["alignment"]["yaw"]["worst"].get<double>(), off["alignment"]["yaw"]["worst"].get<double>())
      << "coupling must keep the worst heading error of the aligned view smaller";
}

TEST_F(SampleVisit, BadCommandLinesAreRefusedWithUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"--scenario"}, {"--cloud-url", "file:///etc/passwd"}}) {
    const SimProcess run = SimProcess::Run(args);
    EXPECT_EQ(run.status, 2) << "a bad command line must exit 2: " << args.front() << "\n" << run.output;
    EXPECT_NE(run.output.find("usage: vessa-sim"), std::string::npos) << "the usage text must follow:\n"
                                                                      << run.output;
  }
  const SimProcess help = SimProcess::Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: vessa-sim"), std::string::npos);
  const SimProcess missing = SimProcess::Run({"--scenario", (dir_ / "none.json").string()});
  EXPECT_EQ(missing.status, 2) << "a scenario that cannot be read is a run that cannot start";
}

}  // namespace
