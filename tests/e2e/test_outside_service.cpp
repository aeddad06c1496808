// vessa-sim against a business service it does not embed (--cloud-url). The navigation visit's summary
// must report the route requests that service received and the routes it answered, as the system saw
// them. And on a short piece of the sample visit: the first localisation meets a fault of the outside service
// (an answer 20 s late, or a dropped connection), the host hears error 1 and then 11, and the rescan reaches
// Tracking. A fast run must give the outcome of the real-time run: while a request to the outside service is
// in flight the simulated clock does not run ahead of it, so the transfer's own 15 s time-out lands at the
// same scenario time. Each run gets its own business service, played in this process on 127.0.0.1 with the
// positioning stand-in behind its transfer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/content/ContentServer.h"
#include "standins/cloud/kit/KitFailure.h"
#include "standins/cloud/positioning/PositioningService.h"
#include "standins/cloud/route/RouteService.h"
#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;
using standins::cloud::business::BusinessService;
using standins::cloud::business::BusinessServiceOptions;
using standins::cloud::content::ContentServer;
using standins::cloud::kit::KitFailure;
using standins::cloud::positioning::PositioningService;
using standins::cloud::route::RouteService;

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

// The navigation visit against an outside business service with the positioning and route stand-ins
// behind its transfer: what the summary says the system asked and was told is what that service received
// and answered.
TEST(OutsideService, ANavigationVisitReportsTheRequestsTheServiceReceived) {
  std::ifstream in(std::string(VESSA_SOURCE_DIR) + "/assets/sim/navigation-visit.json");
  const Json scenario = Json::parse(in);
  // This service runs in the test's process, apart from the phone's engine: like any positioning service it
  // knows only the pictures it is sent and its map of the place.
  PositioningService positioning(PositioningService::ScenarioFromJson(scenario.dump()));
  RouteService route;
  BusinessService business(BusinessServiceOptions{scenario["host"]["apiKey"].get<std::string>(),
                                                  {scenario["host"]["account"]["token"].get<std::string>()}});
  business.Start();
  positioning.Attach(business);
  route.Attach(business);
  // The outside service lists the sample site's content, served from a content server of its own.
  const std::filesystem::path site = std::filesystem::path(VESSA_BINARY_DIR) / "site";
  ContentServer content(site);
  content.Start();
  business.ServeSite(site / "resources.json", content.contentUrl());
  business.ServePois(site / "pois.json", content.contentUrl());

  SimScratch scratch;
  const auto file = scratch.dir() / "scenario.json";
  std::ofstream(file) << scenario.dump(2);
  const SimVisit v =
      SimVisit::Play(scratch.dir(), {"--scenario", file.string(), "--cloud-url", business.baseUrl()});
  business.Stop();
  content.Stop();
  ASSERT_EQ(v.run.status, 0) << v.run.output;
  const Json& n = v.summary["navigation"];
  ASSERT_TRUE(n.is_object()) << v.run.output;
  const auto received = route.received();
  ASSERT_GE(received.size(), 3u) << "the start and the re-plans reach the outside service";
  EXPECT_EQ(n["routeRequests"].get<std::size_t>(), received.size())
      << "the summary counts the route requests the outside service received, not the embedded stand-in's";
  ASSERT_EQ(n["requests"].size(), received.size());
  for (std::size_t i = 0; i < received.size(); ++i) {
    SCOPED_TRACE(i);
    const Json& asked = n["requests"][i];
    EXPECT_TRUE(received[i].transfer);
    EXPECT_DOUBLE_EQ(asked["from"][0].get<double>(), received[i].request["from"]["x"].get<double>());
    EXPECT_DOUBLE_EQ(asked["from"][1].get<double>(), received[i].request["from"]["y"].get<double>());
    EXPECT_DOUBLE_EQ(asked["to"][1].get<double>(), received[i].request["to"]["y"].get<double>());
    EXPECT_EQ(asked["outcome"], "success");
  }
  EXPECT_EQ(n["outcome"], "arrived");
  ASSERT_FALSE(n["routes"].empty()) << "the routes the system drew from the outside service's answers";
  // The first route drawn is the outside service's first answer, point for point (through the site offset,
  // in single precision).
  const Json answer = route.Route(received[0].request);
  ASSERT_EQ(n["routes"][0].size(), answer["path"].size());
  for (std::size_t i = 0; i < answer["path"].size(); ++i) {
    EXPECT_NEAR(n["routes"][0][i][0].get<double>(), answer["path"][i]["x"].get<double>(), 0.05);
    EXPECT_NEAR(n["routes"][0][i][1].get<double>(), answer["path"][i]["y"].get<double>(), 0.05);
  }
  // The requests section counts what the service accepted.
  std::size_t navi = 0, quor = 0;
  for (const Json& kind : v.summary["requests"]["kinds"]) {
    if (kind["kind"] == "transfer NAVI") navi = kind["sent"].get<std::size_t>();
    if (kind["kind"] == "transfer QUOR") quor = kind["sent"].get<std::size_t>();
  }
  EXPECT_EQ(navi, business.AcceptedTransfers("NAVI").size());
  EXPECT_EQ(quor, business.AcceptedTransfers("QUOR").size());
  EXPECT_EQ(v.summary["localisationRequests"].get<std::size_t>(), quor)
      << "the localisations the outside service received";
}

}  // namespace
