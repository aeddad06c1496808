// The content behaviours of the sample site end to end: the sample visit played from 02:59:25 local time
// (the scenario's start instant; the phone's clock follows the visit) must hold the sample visit's own
// expectations, and its summary must show the statue revealed and its panel grown, the double-hour clock
// fading out over 02:59:51-59 and its next period fading in over 03:00:00-10, the fireworks starting with
// minute 0, the near model while the viewer walks through the trigger volume, and the stele's label on a
// face.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

// 2026-01-01 02:59:25 UTC: the hour turns while the hall-garden content is placed and the view is
// tracked (the visit loses tracking for a few seconds after 48 s, when the content is switched off).
constexpr long long kStartUtcMillis = 1767225600000LL + (2 * 3600 + 59 * 60 + 25) * 1000LL;
// Scenario seconds of 02:59:51, 03:00:00 and 03:00:10 on that start.
constexpr double kFadeOutFrom = 26.0, kFadeInFrom = 35.0, kFadeInTo = 45.0;

class BehaviourVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch;
    Json scenario = SimVisit::Sample();
    scenario["site"]["startUtcMillis"] = kStartUtcMillis;
    visit_ = new SimVisit(SimVisit::PlayScenario(scratch_->dir() / "clock", scenario));
  }
  static void TearDownTestSuite() {
    delete visit_;
    delete scratch_;
  }
  static const Json& Behaviours() { return visit_->summary["behaviours"]; }
  static const Json* Named(const char* list, const char* name) {
    for (const auto& entry : Behaviours()[list])
      if (entry["name"] == name) return &entry;
    return nullptr;
  }
  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* visit_ = nullptr;
};

TEST_F(BehaviourVisit, HoldsTheSampleVisitsExpectationsAndReportsTheBehaviours) {
  ASSERT_EQ(visit_->run.status, 0) << "the content must not change the visit's outcome:\n"
                                   << visit_->run.output;
  ASSERT_TRUE(visit_->summary.contains("behaviours")) << visit_->run.output;
  EXPECT_NE(visit_->run.output.find("behaviour      clock shi_clock"), std::string::npos)
      << "the summary lines name each behaviour:\n"
      << visit_->run.output;
}

TEST_F(BehaviourVisit, TheStatueIsRevealedFiveSecondsAfterItIsPlacedAndItsPanelGrows) {
  const Json* statue = Named("reveals", "statue");
  ASSERT_NE(statue, nullptr) << Behaviours().dump(2);
  EXPECT_EQ((*statue)["type"], "ShuiFo_controller");
  EXPECT_EQ((*statue)["state"], "done") << "the panel grew past 0.9 and the component switched itself off";
  const Json& reached = (*statue)["reached"];
  ASSERT_TRUE(reached.contains("waiting") && reached.contains("revealed")) << reached.dump();
  EXPECT_NEAR(reached["revealed"].get<double>() - reached["waiting"].get<double>(), 5.0, 0.2)
      << "placed at t, revealed at t + 5 s";
}

TEST_F(BehaviourVisit, TheClockFadesOnTheVisitsTimeOfDay) {
  const Json* clock = Named("clocks", "shi_clock");
  ASSERT_NE(clock, nullptr) << Behaviours().dump(2);
  const Json& outs = (*clock)["fadeOuts"];
  const Json& ins = (*clock)["fadeIns"];
  ASSERT_GE(outs.size(), 1u) << clock->dump(2);
  ASSERT_GE(ins.size(), 1u) << clock->dump(2);
  EXPECT_NEAR(outs[0]["from"].get<double>(), kFadeOutFrom, 0.2) << "fade-out from 02:59:51";
  EXPECT_NEAR(outs[0]["to"].get<double>(), kFadeInFrom - 1.0, 0.2) << "until 02:59:59";
  EXPECT_NEAR(ins[0]["from"].get<double>(), kFadeInFrom, 0.2) << "fade-in from 03:00:00";
  EXPECT_NEAR(ins[0]["to"].get<double>(), kFadeInTo, 0.2) << "to alpha 1 at 03:00:10";
  EXPECT_EQ((*clock)["period"], 1) << "03:00 shows the second period";
  EXPECT_FLOAT_EQ((*clock)["alpha"].get<float>(), 1.0f);
  bool sawFirst = false;
  for (const auto& p : (*clock)["periods"]) {
    if (p["period"] == 0) sawFirst = true;
    if (p["period"] == 1) {
      EXPECT_TRUE(sawFirst) << "02:59 showed the first period";
      EXPECT_NEAR(p["t"].get<double>(), kFadeInFrom, 0.2);
    }
  }
}

TEST_F(BehaviourVisit, FireworksStartWithMinuteZero) {
  const Json* fireworks = Named("fireworks", "fireworks");
  ASSERT_NE(fireworks, nullptr) << Behaviours().dump(2);
  const Json& spans = (*fireworks)["spans"];
  ASSERT_EQ(spans.size(), 1u)
      << "minute 59 is outside the window; the show opens at 03:00 and lasts to the end";
  EXPECT_NEAR(spans[0]["from"].get<double>(), kFadeInFrom, 0.2);
  EXPECT_EQ((*fireworks)["running"], true);
}

TEST_F(BehaviourVisit, TheNearModelShowsWhileTheViewerWalksThroughTheTrigger) {
  const Json* trigger = Named("nearFar", "walk_trigger");
  ASSERT_NE(trigger, nullptr) << Behaviours().dump(2);
  EXPECT_GE((*trigger)["spans"].size(), 2u)
      << "the walk passes the volume northwards and back: " << trigger->dump();
  EXPECT_EQ((*trigger)["near"], false) << "the visit ends outside it";
}

TEST_F(BehaviourVisit, TheSteleLabelFindsItsViewerFacingFace) {
  const Json* label = Named("labels", "stele");
  ASSERT_NE(label, nullptr) << Behaviours().dump(2);
  ASSERT_TRUE((*label)["found"].is_number()) << label->dump();
  double normal = 0;
  for (const auto& n : (*label)["normal"])
    normal += n.get<double>() * n.get<double>();
  EXPECT_NEAR(normal, 1.0, 1e-3) << "the normal of the face hit";
}

}  // namespace
