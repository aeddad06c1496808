// Two app runs in one process: the second sample visit must play exactly as the first. Class-wide state
// left over from the first run (counters, held signatures, switches, the SDK's notify state) would change
// when the second reaches Ready and Tracking, what it asks the cloud and what it places.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimReport.h"
#include "app/SimRunner.h"

namespace {

using vessa::app::SimReport;
using vessa::app::SimRunner;
using vessa::app::SimSummary;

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

// The coupling records in order: scenario time and type.
std::vector<std::pair<double, std::int32_t>> CouplingRecords(const SimSummary& s) {
  std::vector<std::pair<double, std::int32_t>> records;
  for (const auto& r : s.couplingRecords)
    records.emplace_back(r.t, r.type);
  return records;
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
  EXPECT_EQ(CouplingRecords(second.summary), CouplingRecords(first.summary))
      << "the second run makes the first run's coupling records";
  EXPECT_EQ(second.summary.hostMessages, first.summary.hostMessages)
      << "the second run sends the host what the first sent";
  EXPECT_EQ(SimReport::ToJson(second.summary)["content"].dump(2),
            SimReport::ToJson(first.summary)["content"].dump(2))
      << "the second run places the content the first placed";
  EXPECT_EQ(second.summary.finalStatus, first.summary.finalStatus);
}

}  // namespace
