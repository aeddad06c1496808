// Two app runs in one process: the second sample visit must play exactly as the first. Class-wide state
// left over from the first run (counters, held signatures, switches, the SDK's notify state) would change
// when the second reaches Ready and Tracking, what it asks the cloud and what it places.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimReport.h"
#include "app/SimRunner.h"

namespace {

using vessa::app::SimReport;
using vessa::app::SimRunner;
using vessa::app::SimSummary;
using Json = nlohmann::ordered_json;

struct PlayedVisit {
  int status = 0;
  std::string printed;
  SimSummary summary;
};

PlayedVisit PlaySampleVisit() {
  SimRunner runner(vessa::app::SimOptions{});
  std::ostringstream out;
  PlayedVisit visit;
  visit.status = runner.Run(out, false);
  visit.printed = out.str();
  visit.summary = runner.summary();
  return visit;
}

// The parts of a summary that must not depend on what ran before in the process (the frame costs and the
// folders do).
Json Outcome(const SimSummary& s) {
  Json j = SimReport::ToJson(s);
  Json kept;
  for (const char* key :
       {"frames", "seconds", "readyTime", "readyFrame", "trackingTime", "trackingFrame", "statusChanges",
        "finalStatus", "quit", "couplingRecords", "autoScans", "yawRelocalisations", "localisationRequests",
        "localisations", "content", "hostMessages", "hostErrors", "expectationFailures", "exitStatus"}) {
    if (j.contains(key)) kept[key] = j[key];
  }
  return kept;
}

TEST(RepeatedAppRun, SecondSampleVisitPlaysAsTheFirst) {
  const PlayedVisit first = PlaySampleVisit();
  ASSERT_EQ(first.status, 0) << "the sample visit holds:\n" << first.printed;
  ASSERT_TRUE(first.summary.trackingTime.has_value()) << first.printed;
  EXPECT_EQ(first.summary.couplingRecords.size(), 6u) << first.printed;

  const PlayedVisit second = PlaySampleVisit();
  EXPECT_EQ(second.status, 0) << "a new app run in the same process starts afresh:\n" << second.printed;
  EXPECT_EQ(second.summary.readyTime, first.summary.readyTime)
      << "the second run reaches Ready when the first did";
  EXPECT_EQ(second.summary.trackingTime, first.summary.trackingTime)
      << "the second run reaches Tracking when the first did";
  EXPECT_EQ(second.summary.localisationRequests, first.summary.localisationRequests)
      << "the second run asks the cloud as often as the first";
  EXPECT_EQ(second.summary.couplingRecords.size(), first.summary.couplingRecords.size());
  EXPECT_EQ(second.summary.hostMessages, first.summary.hostMessages);
  EXPECT_EQ(Outcome(second.summary).dump(2), Outcome(first.summary).dump(2))
      << "the second run's summary equals the first's";
}

}  // namespace
