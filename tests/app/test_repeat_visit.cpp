// Two app runs in one process: the second sample visit must play exactly as the first. Class-wide state
// left over from the first run (counters, held signatures, switches, the SDK's notify state) would change
// when the second reaches Ready and Tracking, what it asks the cloud and what it places.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <sstream>
#include <string>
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

// The coupling records' types in order.
std::vector<std::int32_t> CouplingTypes(const SimSummary& s) {
  std::vector<std::int32_t> types;
  for (const auto& r : s.couplingRecords)
    types.push_back(r.type);
  return types;
}

// The summary's content block with positions to the millimetre: content placed from the camera (a label
// looking at the user) follows the alignment, which moves by micrometres with the engine-ask record above.
nlohmann::ordered_json ToMillimetres(nlohmann::ordered_json value) {
  if (value.is_number_float()) return std::round(value.get<double>() * 1000.0) / 1000.0;
  if (value.is_structured())
    for (auto& element : value)
      element = ToMillimetres(element);
  return value;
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
  EXPECT_EQ(CouplingTypes(second.summary), CouplingTypes(first.summary))
      << "the second run makes the first run's coupling records";
  // The engine's asks for a pose come from the tracking engine's own notify thread; the run waits for its
  // events between frames, so the record that answers one is frame-exact too.
  ASSERT_EQ(second.summary.couplingRecords.size(), first.summary.couplingRecords.size());
  for (std::size_t i = 0; i < first.summary.couplingRecords.size(); ++i)
    EXPECT_EQ(second.summary.couplingRecords[i].t, first.summary.couplingRecords[i].t)
        << "coupling record " << i << " comes in the frame the first run's did";
  EXPECT_EQ(second.summary.hostMessages, first.summary.hostMessages)
      << "the second run sends the host what the first sent";
  EXPECT_EQ(ToMillimetres(SimReport::ToJson(second.summary)["content"]).dump(2),
            ToMillimetres(SimReport::ToJson(first.summary)["content"]).dump(2))
      << "the second run places the content the first placed";
  EXPECT_EQ(second.summary.finalStatus, first.summary.finalStatus);
}

}  // namespace
