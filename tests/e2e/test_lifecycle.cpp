// The scenario's lifecycle and cloud faults end to end, each on a short piece of the sample visit played by
// the built vessa-sim: a pause that begins while the scan's localisation is in flight (its answer must not be
// lost: the visit is at Tracking after the resume without a second request), a quit by the host while a
// localisation waits for a slow answer (the visit ends at once and cleanly, its teardown not held up by the
// answer), and a positioning service that refuses (or garbles) three answers (each failure reaches the host
// as error 1, Tracking comes with the fourth answer).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

// The sample visit cut to `duration` seconds, without its taps and expectations.
Json ShortSample(double duration) {
  Json s = SimVisit::Sample();
  s["sim"]["duration"] = duration;
  s["sim"].erase("taps");
  s["expect"] = Json::object();
  return s;
}

// The session status holding at scenario time t ("None" before the first change).
std::string StatusAt(const Json& summary, double t) {
  std::string status = "None";
  for (const Json& change : summary["status"]["changes"])
    if (change["t"].get<double>() <= t + 1e-9) status = change["status"].get<std::string>();
  return status;
}

// Localisation requests sent before scenario time t.
int RequestsBefore(const Json& summary, double t) {
  int n = 0;
  for (const Json& l : summary["localisations"])
    if (l["t"].get<double>() < t - 1e-9) ++n;
  return n;
}

class Lifecycle : public ::testing::Test {
 protected:
  SimScratch scratch_;
};

TEST_F(Lifecycle, APauseWithTheScanUploadInFlightKeepsItsAnswer) {
  // Where the scan's upload is in flight: sent in one frame, answered in the next. A pause played then
  // arrives with the frame that brings the answer.
  const SimVisit plain = SimVisit::PlayScenario(scratch_.dir() / "plain", ShortSample(5));
  ASSERT_EQ(plain.run.status, 0) << plain.run.output;
  ASSERT_FALSE(plain.summary["localisations"].empty()) << "the scan at 3 s sends a localisation request";
  const double sent = plain.summary["localisations"][0]["t"].get<double>();
  {
    // The summary costs the frame that sent it: that frame, not a later one that met the answer.
    const Json& cost = plain.summary["frameCostMs"];
    EXPECT_EQ(cost["localisationFrames"], plain.summary["localisationRequests"])
        << "every frame that sent a request is counted once";
    ASSERT_TRUE(cost["longestLocalisation"].is_object()) << cost.dump();
    const auto frame = cost["longestLocalisation"]["frame"].get<std::int64_t>();
    const auto received = plain.summary["localisations"][0]["frame"].get<std::int64_t>();
    EXPECT_LE(frame, received) << "the request is sent in the frame costed, before the service has it";
    EXPECT_GE(frame, received - 5) << cost.dump();
    EXPECT_GT(cost["longestLocalisation"]["ms"].get<double>(), 0.0);
  }
  ASSERT_TRUE(plain.summary["tracking"]["reached"].get<bool>()) << plain.run.output;
  ASSERT_GT(plain.summary["tracking"]["t"].get<double>(), sent) << "the answer comes after the request";

  for (const char* frames : {"stopped", "running"}) {
    SCOPED_TRACE(std::string("frames ") + frames);
    const double resume = sent + 2.0;
    Json scenario = ShortSample(resume + 2.0);
    scenario["sim"]["lifecycle"] =
        Json::array({{{"pause", {{"from", sent}, {"to", resume}, {"frames", frames}}}}});
    const SimVisit paused = SimVisit::PlayScenario(scratch_.dir() / frames, scenario);
    ASSERT_FALSE(paused.summary.is_null()) << paused.run.output;
    const Json& s = paused.summary;
    EXPECT_NE(paused.run.output.find("the host sends the app to the background at"), std::string::npos)
        << paused.run.output;
    EXPECT_NE(paused.run.output.find("the host brings the app back to the foreground at"), std::string::npos)
        << paused.run.output;
    ASSERT_FALSE(s["localisations"].empty());
    EXPECT_DOUBLE_EQ(s["localisations"][0]["t"].get<double>(), sent)
        << "the request goes out just before the pause, as in the visit without it";
    EXPECT_EQ(StatusAt(s, resume + 1.0), "Tracking") << "the answer that arrived while paused must not be "
                                                        "lost: the visit is at Tracking after the resume\n"
                                                     << s["status"].dump();
    ASSERT_TRUE(s["tracking"]["reached"].get<bool>()) << paused.run.output;
    EXPECT_EQ(RequestsBefore(s, s["tracking"]["t"].get<double>()), 1)
        << "Tracking must come from the answer that was in flight, not from a second scan\n"
        << s["localisations"].dump();
    EXPECT_EQ(paused.run.status, 0) << paused.run.output;
  }
}

TEST_F(Lifecycle, AQuitDuringALocalisationEndsTheVisitWithoutWaitingForTheAnswer) {
  constexpr double kLatency = 60;  // real seconds the positioning stand-in takes to answer
  Json scenario = ShortSample(10);
  scenario["cloud"]["positioning"]["latencySeconds"] = kLatency;
  scenario["sim"]["lifecycle"] =
      Json::array({{{"quit", {{"t", 3.5}}}}});  // the scan's request left at ~3.1 s
  const SimVisit v = SimVisit::PlayScenario(scratch_.dir() / "quit", scenario);
  EXPECT_EQ(v.run.status, 0) << "a quit the scenario plays is how that visit ends:\n" << v.run.output;
  EXPECT_LT(v.run.seconds, kLatency / 2) << "shutting down must not wait for the answer still on its way";
  ASSERT_FALSE(v.summary.is_null()) << v.run.output;
  const Json& s = v.summary;
  ASSERT_TRUE(s["quit"].is_object()) << "the summary says the visit was quit";
  EXPECT_EQ(s["quit"]["by"], "host");
  EXPECT_NEAR(s["quit"]["t"].get<double>(), 3.5, 0.05);
  EXPECT_LT(s["seconds"].get<double>(), 3.6) << "no frame runs after the quit's own";
  EXPECT_NE(v.run.output.find("the host quit the app at 3.5"), std::string::npos) << v.run.output;
  EXPECT_EQ(s["localisationRequests"], 1) << "the scan's request was sent before the quit";
  EXPECT_EQ(s["tracking"]["reached"], false) << "its answer never came";
}

TEST_F(Lifecycle, ThreeRefusedOrMalformedAnswersThenTheFourthReachesTracking) {
  const std::pair<const char*, Json> faults[] = {
      {"refuse", {{"count", 3}, {"information", "no match"}}},
      {"malform", {{"count", 3}, {"text", "not a positioning answer"}}},
  };
  for (const auto& [fault, script] : faults) {
    SCOPED_TRACE(fault);
    Json scenario = ShortSample(14);
    scenario["cloud"]["positioning"][fault] = script;
    // The user scans at 3 s; once the failures have stopped the automatic retries, again at 9 s.
    scenario["host"]["commands"] =
        Json::array({{{"t", 3.0}, {"method", "startScan"}}, {{"t", 9.0}, {"method", "startScan"}}});
    const SimVisit v = SimVisit::PlayScenario(scratch_.dir() / fault, scenario);
    EXPECT_EQ(v.run.status, 0) << v.run.output;
    ASSERT_FALSE(v.summary.is_null()) << v.run.output;
    const Json& s = v.summary;
    ASSERT_GE(s["localisations"].size(), 4u) << "three failed answers and the one after them";
    ASSERT_TRUE(s["tracking"]["reached"].get<bool>()) << "the fourth answer is a pose:\n" << v.run.output;
    const double tracking = s["tracking"]["t"].get<double>();
    EXPECT_EQ(RequestsBefore(s, tracking), 4) << "none of the first three answers may bring Tracking:\n"
                                              << s["localisations"].dump();
    int error1 = 0;
    for (const Json& e : s["hostErrors"])
      if (e["t"].get<double>() < tracking && e["code"] == 1) ++error1;
    EXPECT_EQ(error1, 3) << "each failed answer raises host error 1:\n" << s["hostErrors"].dump();
    ASSERT_FALSE(s["hostErrors"].empty());
    EXPECT_EQ(s["hostErrors"].back()["code"], 11) << "the error is closed once a localisation succeeds";
    EXPECT_EQ(s["status"]["final"], "Tracking");
  }
}

}  // namespace
