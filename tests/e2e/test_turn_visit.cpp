// The turn visit end to end (assets/sim/turn-visit.json, played by the built vessa-sim as a separate
// process): with no manual scan the automatic scan must be sent, answered and bring the session to
// Tracking; the phone then turns about 180 degrees inside the site's yaw-check marker, and the yaw judge
// must find the turn out of bounds and the coupling component must ask for a new localisation at once,
// long before its 15 s timer would. The summary (text and JSON) reports both and the scenario's own
// expectations on them hold. The same turn made outside the marker must ask for nothing, and expectations
// that do not hold (or cannot be read) must give the exit statuses 1 (and 2).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kTurnVisit = fs::path(VESSA_SOURCE_DIR) / "assets/sim/turn-visit.json";
constexpr double kTurnStart = 8.0;          // the turn in the scenario's trajectory and azimuth feed
constexpr double kTurnEnd = 10.0;           // scenario seconds
constexpr double kCouplingInterval = 15.0;  // the coupling timer's interval after a localisation

Json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return Json::parse(in, nullptr, false);
}

struct Played {
  SimProcess run;
  Json summary;  // discarded (not an object) when no summary was written
};

class TurnVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "vessa-turn-visit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    turn_ = new Played(Play("turn", kTurnVisit));
    // The same visit with the phone standing 8 m east, outside the marker; nothing asks for a yaw check.
    Json outside = ReadJson(kTurnVisit);
    for (auto& key : outside["engine"]["trajectory"])
      key["position"][0] = 351196;
    outside["engine"]["slamOrigin"]["position"][0] = 351196.4;
    auto& point = outside["host"]["gps"]["tracks"][0]["points"][0];
    point["latitude"] = 31.23566215;
    point["longitude"] = 121.43752330;
    outside["expect"]["yawRelocalisations"] = {{"atMost", 0}};
    // Room after the timer's request (due some 19 s in) for its answer.
    outside["sim"]["duration"] = 24;
    outside_ = new Played(Play("outside", Write("outside.json", outside)));
  }
  static void TearDownTestSuite() {
    delete turn_;
    delete outside_;
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  static fs::path Write(const std::string& name, const Json& scenario) {
    const fs::path file = scratch_ / name;
    std::ofstream(file) << scenario.dump(2);
    return file;
  }
  static Played Play(const std::string& name, const fs::path& scenario) {
    Played p;
    const fs::path out = scratch_ / name / "out";
    p.run = SimProcess::Run({"--scenario", scenario.string(), "--out", out.string(), "--data",
                             (scratch_ / name / "data").string()});
    if (fs::exists(out / "summary.json")) p.summary = ReadJson(out / "summary.json");
    return p;
  }

  static inline fs::path scratch_;
  static inline Played* turn_ = nullptr;
  static inline Played* outside_ = nullptr;
};

TEST_F(TurnVisit, TheAutomaticScanIsSentAndAnsweredWithoutAManualScan) {
  const Json scenario = ReadJson(kTurnVisit);
  for (const auto& command : scenario["host"].value("commands", Json::array()))
    ASSERT_NE(command["method"], "startScan") << "the turn visit must leave the first scan to the system";
  ASSERT_EQ(turn_->run.status, 0) << "the turn visit's expectations must hold:\n" << turn_->run.output;
  ASSERT_TRUE(turn_->summary.is_object()) << turn_->run.output;
  const Json& s = turn_->summary;
  EXPECT_EQ(s["expectations"]["held"], true) << s["expectations"].dump();
  ASSERT_TRUE(s["autoScans"].is_number()) << "the AR scene runs the automatic-scan component";
  EXPECT_GE(s["autoScans"].get<int>(), 1) << "an automatic scan was started";
  ASSERT_EQ(s["tracking"]["reached"], true) << "the automatic scan's answer brings the session to Tracking";
  EXPECT_GE(s["localisationRequests"].get<int>(), 1) << "the scan reached the positioning stand-in";
  ASSERT_GE(s["coupling"]["list"].size(), 1u);
  EXPECT_EQ(s["coupling"]["list"][0]["name"], "user")
      << "the automatic scan's answer is coupled as a scan's, before any coupling request";
  EXPECT_LE(s["coupling"]["list"][0]["t"].get<double>(), s["tracking"]["t"].get<double>() + 0.5);
  EXPECT_NE(turn_->run.output.find("auto scans     " + std::to_string(s["autoScans"].get<int>())),
            std::string::npos)
      << turn_->run.output;
}

TEST_F(TurnVisit, ATurnInTheYawMarkerAsksForANewLocalisationAtOnce) {
  ASSERT_TRUE(turn_->summary.is_object()) << turn_->run.output;
  const Json& s = turn_->summary;
  const Json& yaw = s["yawRelocalisations"];
  ASSERT_TRUE(yaw.is_object()) << "the AR scene runs the yaw judge and the coupling component";
  ASSERT_EQ(yaw["count"], 1) << "one turn, one re-localisation:\n" << yaw.dump();
  ASSERT_EQ(yaw["requests"].size(), 1u);
  ASSERT_FALSE(yaw["outOfBounds"].empty()) << "the yaw judge found the turn out of bounds";
  const double judged = yaw["outOfBounds"][0];
  const double requested = yaw["requests"][0];
  EXPECT_GT(judged, kTurnStart) << "nothing is out of bounds before the phone turns";
  EXPECT_LE(judged, kTurnEnd + 1.1) << "the judge checks once a second while the camera stands in the marker";
  EXPECT_GE(requested, judged);
  EXPECT_LE(requested, judged + 0.5) << "the judge's ask starts a coupling request at once";
  EXPECT_EQ(yaw["outOfBounds"].size(), 1u) << "the answer to the request takes the new heading as its own";

  // The request is answered and coupled long before the timer would have asked: two records, the scan's and
  // the turn's; the timer, restarted by the turn's request, does not ask again within the visit.
  const double timerDue = s["tracking"]["t"].get<double>() + kCouplingInterval;
  ASSERT_EQ(s["coupling"]["records"], 2) << s["coupling"].dump();
  const double coupled = s["coupling"]["list"][1]["t"];
  EXPECT_GT(coupled, kTurnStart);
  EXPECT_LT(coupled, requested + 1.0) << "the turn's localisation is answered and coupled within a second";
  EXPECT_LT(coupled, timerDue - 1.0) << "the coupling timer could not have asked yet";
  EXPECT_GT(s["seconds"].get<double>(), timerDue)
      << "the visit runs past the time the timer would have asked";
  EXPECT_EQ(s["localisationRequests"], 2) << "the scan and the turn's request; no timer request";
  EXPECT_NE(turn_->run.output.find("yaw relocalise coupling requests after a turn 1 at "), std::string::npos)
      << turn_->run.output;
}

TEST_F(TurnVisit, TheSameTurnOutsideTheMarkerWaitsForTheTimer) {
  ASSERT_EQ(outside_->run.status, 0) << outside_->run.output;
  ASSERT_TRUE(outside_->summary.is_object());
  const Json& s = outside_->summary;
  ASSERT_EQ(s["tracking"]["reached"], true) << outside_->run.output;
  ASSERT_TRUE(s["yawRelocalisations"].is_object());
  EXPECT_EQ(s["yawRelocalisations"]["count"], 0) << "no yaw check outside a marker";
  EXPECT_TRUE(s["yawRelocalisations"]["outOfBounds"].empty()) << "the judge runs only inside a marker";
  ASSERT_EQ(s["coupling"]["records"], 2) << s["coupling"].dump();
  EXPECT_GE(s["coupling"]["list"][1]["t"].get<double>(),
            s["tracking"]["t"].get<double>() + kCouplingInterval - 1)
      << "the next localisation waits for the coupling timer";
}

TEST_F(TurnVisit, ExpectationsOnScansAndTurnsDecideTheExitStatus) {
  Json failing = ReadJson(kTurnVisit);
  failing["expect"]["autoScans"] = {{"atMost", 0}};
  failing["expect"]["yawRelocalisations"] = {{"atLeast", 1}, {"before", kTurnStart}};
  const Played f = Play("failing", Write("failing.json", failing));
  EXPECT_EQ(f.run.status, 1) << "an expectation that does not hold gives exit status 1:\n" << f.run.output;
  ASSERT_TRUE(f.summary.is_object());
  const auto failures = f.summary["expectations"]["failures"].dump();
  EXPECT_NE(failures.find("automatic scans at most 0: 1 started"), std::string::npos) << failures;
  EXPECT_NE(failures.find("yaw re-localisations at least 1 by 8.000 s: 0"), std::string::npos) << failures;

  Json malformed = ReadJson(kTurnVisit);
  malformed["expect"]["autoScans"] = {{"atLeast", "one"}};
  const Played m = Play("malformed", Write("malformed.json", malformed));
  EXPECT_EQ(m.run.status, 2) << "a visit whose expectations cannot be read does not start:\n" << m.run.output;
  EXPECT_NE(m.run.output.find("expect.autoScans.atLeast"), std::string::npos) << m.run.output;
}

}  // namespace
