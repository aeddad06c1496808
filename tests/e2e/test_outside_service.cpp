// vessa-sim against a business service it does not embed (--cloud-url), on a short piece of the sample
// visit: the first localisation meets a fault of the outside service (an answer 20 s late, or a dropped
// connection), the host hears error 1 and then 11, and the rescan reaches Tracking. A fast run must give
// the outcome of the real-time run: while a request to the outside service is in flight the simulated
// clock does not run ahead of it, so the transfer's own 15 s time-out lands at the same scenario time.
// Each run gets its own business service, played in this process on 127.0.0.1 with the positioning
// stand-in behind its transfer.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/kit/KitFailure.h"
#include "standins/cloud/positioning/PositioningService.h"
#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;
using standins::cloud::business::BusinessService;
using standins::cloud::business::BusinessServiceOptions;
using standins::cloud::kit::KitFailure;
using standins::cloud::positioning::PositioningService;

constexpr double kFirstScan = 3.0;
constexpr double kRescan = 26.0;
constexpr double kDuration = 32.0;

// The sample visit cut short: a scan at 3 s, a rescan at 26 s, no taps and no expectations but Ready.
Json Scenario() {
  Json s = SimVisit::Sample();
  s["sim"]["duration"] = kDuration;
  s["sim"].erase("taps");
  s["host"]["commands"] =
      Json::array({{{"t", kFirstScan}, {"method", "startScan"}}, {{"t", kRescan}, {"method", "startScan"}}});
  s["expect"] = Json{{"ready", {{"before", 10}}}};
  return s;
}

// An outside business service with the positioning stand-in behind its transfer, whose first transfer
// meets `fault`.
class OutsideService {
 public:
  OutsideService(const Json& scenario, const KitFailure& fault)
      : positioning_(PositioningService::ScenarioFromJson(scenario.dump())),
        business_(BusinessServiceOptions{scenario["host"]["apiKey"].get<std::string>(),
                                         {scenario["host"]["account"]["token"].get<std::string>()}}) {
    business_.Start();
    positioning_.Attach(business_);
    business_.kit().InjectFailure(BusinessService::kTransferPath, fault);
  }
  ~OutsideService() { business_.Stop(); }
  std::string url() const { return business_.baseUrl(); }

 private:
  // Declared first, destroyed last: the business service forwards into it from its own threads.
  PositioningService positioning_;
  BusinessService business_;
};

struct Outcome {
  SimVisit visit;
  std::vector<std::pair<int, double>> errors;  // host error code and scenario time
  double tracking = -1;                        // scenario time of Tracking, -1 when never
};

Outcome Play(const std::filesystem::path& folder, const Json& scenario, const KitFailure& fault,
             bool realtime) {
  OutsideService service(scenario, fault);
  std::filesystem::create_directories(folder);
  const auto file = folder / "scenario.json";
  std::ofstream(file) << scenario.dump(2);
  std::vector<std::string> extra = {"--scenario", file.string(), "--cloud-url", service.url()};
  if (realtime) extra.push_back("--realtime");
  Outcome o{SimVisit::Play(folder, extra), {}, -1};
  if (o.visit.summary.is_null()) return o;
  for (const Json& e : o.visit.summary["hostErrors"])
    o.errors.emplace_back(e["code"].get<int>(), e["t"].get<double>());
  if (o.visit.summary["tracking"]["reached"] == true)
    o.tracking = o.visit.summary["tracking"]["t"].get<double>();
  return o;
}

std::string Describe(const Outcome& o) {
  std::string text = "errors:";
  for (const auto& [code, t] : o.errors)
    text += " " + std::to_string(code) + "@" + std::to_string(t);
  return text + " tracking@" + std::to_string(o.tracking);
}

TEST(OutsideService, AFastRunGivesTheHostErrorsAndTrackingOfTheRealTimeRun) {
  struct Case {
    const char* name;
    KitFailure fault;
    double firstErrorAfterScan;  // scenario seconds from the scan to host error 1
  };
  KitFailure late;
  late.delaySeconds = 20;
  KitFailure dropped;
  dropped.dropConnection = true;
  const Case cases[] = {{"an answer 20 s late", late, 15.0}, {"a dropped connection", dropped, 0.0}};

  SimScratch scratch;
  const Json scenario = Scenario();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.fault.dropConnection ? "dropped" : "late";
    // Both runs at once: the real-time one takes the visit's length whatever happens.
    auto realtime = std::async(std::launch::async, [&] {
      return Play(scratch.dir() / (name + "-realtime"), scenario, c.fault, true);
    });
    const Outcome fast = Play(scratch.dir() / (name + "-fast"), scenario, c.fault, false);
    const Outcome real = realtime.get();

    // A real-time run's clock also counts the machine's own time for each scan (the snapshot, its
    // encoding): a few hundred milliseconds in an optimised build, seconds in a loaded sanitizer build.
    // The fast run's clock does not, so its times are the phone's, and the real-time run's may be later.
    const double due = kFirstScan + c.firstErrorAfterScan;
    for (const auto& [o, slack] : {std::pair{&fast, 0.5}, std::pair{&real, 5.0}}) {
      ASSERT_FALSE(o->visit.summary.is_null()) << o->visit.run.output;
      EXPECT_EQ(o->visit.run.status, 0) << o->visit.run.output;
      ASSERT_GE(o->errors.size(), 2u) << "the failed localisation reaches the host as error 1, then 11\n"
                                      << Describe(*o);
      EXPECT_EQ(o->errors[0].first, 1) << Describe(*o);
      EXPECT_EQ(o->errors[1].first, 11) << Describe(*o);
      EXPECT_GE(o->errors[0].second, due - 0.2) << Describe(*o);
      EXPECT_LE(o->errors[0].second, due + slack)
          << "error 1 comes when the transfer fails: at once when the connection drops, at the 15 s "
             "time-out when the answer is late\n"
          << Describe(*o);
      EXPECT_NEAR(o->errors[1].second - o->errors[0].second, 5.0, 0.5)
          << "a manual scan's error is closed 5 s later\n"
          << Describe(*o);
      EXPECT_GT(o->tracking, kRescan) << "the rescan reaches Tracking\n" << Describe(*o);
      EXPECT_LE(o->tracking, kRescan + 1.0 + slack) << "soon after the rescan\n" << Describe(*o);
    }
    EXPECT_LE(fast.errors[0].second, real.errors[0].second + 0.5)
        << "the fast run's time-out must not come later than the real-time run's\nfast " << Describe(fast)
        << "\nreal " << Describe(real);
    EXPECT_LE(fast.tracking, real.tracking + 0.5)
        << "nor its Tracking\nfast " << Describe(fast) << "\nreal " << Describe(real);
    EXPECT_LT(fast.visit.run.seconds, real.visit.run.seconds)
        << "the fast run follows real time only while the request is in flight";
  }
}

}  // namespace
