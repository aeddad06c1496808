// Two runs of the detect visit in one process: recognition's class-wide state (the orchestrator, the file
// loader, the switch, the motion gate, the recogniser switches) starts afresh in the second run, which must
// enter and leave the region, download the region's files and switch the recognisers as the first did.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimRunner.h"

namespace {

using Json = nlohmann::ordered_json;

Json PlayDetectVisit(int& status, std::string& printed) {
  vessa::app::SimOptions options;
  options.scenario = std::string(VESSA_SOURCE_DIR) + "/assets/sim/detect-visit.json";
  vessa::app::SimRunner runner(options);
  std::ostringstream out;
  status = runner.Run(out, false);
  printed = out.str();
  const auto* section = runner.summary().Section("recognition");
  return section ? section->json : Json();
}

TEST(RepeatedAppRun, SecondDetectVisitRecognisesAsTheFirst) {
  int status = 0;
  std::string printed;
  const Json first = PlayDetectVisit(status, printed);
  ASSERT_EQ(status, 0) << "the detect visit holds:\n" << printed;
  ASSERT_TRUE(first.is_object());
  const Json second = PlayDetectVisit(status, printed);
  ASSERT_EQ(status, 0) << "a new app run in the same process starts afresh:\n" << printed;
  ASSERT_TRUE(second.is_object());

  ASSERT_EQ(second["regions"].size(), first["regions"].size());
  for (std::size_t i = 0; i < first["regions"].size(); ++i) {
    EXPECT_EQ(second["regions"][i]["name"], first["regions"][i]["name"]);
    // The region is entered by the aligned camera, whose alignment the coupling records move: a few frames.
    EXPECT_NEAR(second["regions"][i]["entered"].get<double>(), first["regions"][i]["entered"].get<double>(),
                0.5);
    EXPECT_NEAR(second["regions"][i]["left"].get<double>(), first["regions"][i]["left"].get<double>(), 0.5);
  }
  ASSERT_EQ(second["downloads"].size(), first["downloads"].size())
      << "the second run downloads what the first did";
  for (std::size_t i = 0; i < first["downloads"].size(); ++i)
    EXPECT_EQ(second["downloads"][i]["file"], first["downloads"][i]["file"]);
  ASSERT_EQ(second["modes"].size(), first["modes"].size())
      << "the recognisers change state as often\nfirst " << first["modes"].dump() << "\nsecond "
      << second["modes"].dump();
  for (std::size_t i = 0; i < first["modes"].size(); ++i) {
    Json a = first["modes"][i], b = second["modes"][i];
    EXPECT_NEAR(b["t"].get<double>(), a["t"].get<double>(), 0.5) << "change " << i;
    a.erase("t");
    b.erase("t");
    EXPECT_EQ(b, a) << "change " << i << " is the first run's";
  }
}

}  // namespace
