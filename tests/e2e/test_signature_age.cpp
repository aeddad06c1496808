// The signature age on the visit's clock: a long visit played as fast as it can (the sample visit's start,
// then the phone standing at its end for 22 minutes of scenario time, coupling asking for a localisation
// every 15 s) must drop the positioning signature once it is older than 1200 s, at the age check made every
// 60 s, and fetch a new one for the next transfer: as the phone does in 22 minutes, not after 1200 s of the
// machine's real time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr double kDuration = 1330;
constexpr double kMaxAge = 1200;       // seconds a held signature may age
constexpr double kCheckEvery = 60;     // seconds between the age checks
constexpr double kCouplingEvery = 15;  // seconds between coupling requests at Tracking

TEST(SignatureAge, ALongFastVisitFetchesANewSignatureWhenTheOldOneHasAged) {
  Json s = SimVisit::Sample();
  s["sim"]["duration"] = kDuration;
  s["sim"]["screen"] = {{"width", 90}, {"height", 160}};
  s["sim"].erase("taps");
  s["host"]["commands"] = Json::array({{{"t", 3.0}, {"method", "startScan"}}});
  for (auto& track : s["host"]["gps"]["tracks"])
    track["until"] = kDuration + 10;
  for (auto& sensor : s["host"]["sensors"])
    sensor["until"] = kDuration + 10;
  s["expect"] = Json{{"tracking", {{"before", 20}}}};
  SimScratch scratch;
  const SimVisit v = SimVisit::PlayScenario(scratch.dir(), s);
  ASSERT_EQ(v.run.status, 0) << v.run.output;

  std::vector<double> quor;
  for (const Json& signature : v.summary["requests"]["signatures"])
    if (signature["service"] == "QUOR") {
      EXPECT_EQ(signature["outcome"], "success");
      quor.push_back(signature["t"].get<double>());
    }
  ASSERT_EQ(quor.size(), 2u) << "one signature at the first scan, one more once it aged: "
                             << v.summary["requests"].dump(1);
  const double age = quor[1] - quor[0];
  EXPECT_GT(age, kMaxAge) << "a signature younger than 1200 s is kept";
  EXPECT_LE(age, kMaxAge + kCheckEvery + kCouplingEvery + 1.0)
      << "the check within 60 s of its 1200th second drops it, and the next transfer fetches a new one";
  EXPECT_LT(v.run.seconds, kMaxAge)
      << "a fast visit: its signature aged on the visit's clock, not in real time";
}

}  // namespace
