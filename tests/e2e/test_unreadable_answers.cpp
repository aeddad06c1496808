// Answers the system cannot read, from an outside business service (--cloud-url) played in this process on
// 127.0.0.1: the summary reads each answer as the system does and reports one it cannot read as unreadable,
// with the reader's reason, never as a success. The campaign visit's switch question is answered with
// garbage, a good answer with bytes after it, an answer nested 32,000 deep and one holding a byte that is
// not UTF-8, one a tap on the campaign sign; the navigation visit's route requests are answered 32,000 deep;
// and a short visit meets a service that answers every request 32,000 deep. None of it may bring the main
// job down (a summary reader that recursed into such an answer overflowed the stack of a sanitizer build).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using standins::cloud::business::BusinessService;
using standins::cloud::business::BusinessServiceOptions;
using standins::cloud::content::ContentServer;
using standins::cloud::kit::KitFailure;
using standins::cloud::positioning::PositioningService;
using standins::cloud::route::RouteService;

Json Visit(const char* name) {
  std::ifstream in(std::string(VESSA_SOURCE_DIR) + "/assets/sim/" + name + ".json");
  return Json::parse(in);
}

// An answer 32,000 levels deep under the member the campaign's answer is read for: 64 KB, within what the
// summary keeps of an answer, so that its readers do read it.
std::string Deep() {
  constexpr int kLevels = 32000;
  return R"({"retCode":)" + std::string(kLevels - 1, '[') + std::string(kLevels - 1, ']') + "}";
}

// A 200 answer with `body` in place of what the handler would answer, for `times` requests (-1: all).
KitFailure Answer(std::string body, int times = 1) {
  KitFailure f;
  f.status = 200;
  f.body = std::move(body);
  f.times = times;
  return f;
}

// An outside business service that lists the sample site (from a content server of its own) and has the
// positioning stand-in, and the route stand-in, behind its transfer.
class OutsideService {
 public:
  explicit OutsideService(const Json& scenario)
      : positioning_(PositioningService::ScenarioFromJson(scenario.dump())),
        business_(BusinessServiceOptions{scenario["host"]["apiKey"].get<std::string>(),
                                         {scenario["host"]["account"]["token"].get<std::string>()}}),
        content_(kSite) {
    business_.Start();
    positioning_.Attach(business_);
    route_.Attach(business_);
    content_.Start();
    business_.ServeSite(kSite / "resources.json", content_.contentUrl());
    business_.ServePois(kSite / "pois.json", content_.contentUrl());
  }
  ~OutsideService() {
    business_.Stop();
    content_.Stop();
  }
  BusinessService& business() { return business_; }
  RouteService& route() { return route_; }

  // Plays `scenario` against this service.
  SimVisit Play(const fs::path& folder, const Json& scenario) {
    fs::create_directories(folder);
    const auto file = folder / "scenario.json";
    std::ofstream(file) << scenario.dump(2);
    return SimVisit::Play(folder, {"--scenario", file.string(), "--cloud-url", business_.baseUrl()});
  }

 private:
  static inline const fs::path kSite = fs::path(VESSA_BINARY_DIR) / "site";
  // Declared before the business service, destroyed after it: it forwards into them from its threads.
  PositioningService positioning_;
  RouteService route_;
  BusinessService business_;
  ContentServer content_;
};

TEST(UnreadableAnswers, ACampaignAnswerTheSystemCannotReadIsReportedUnreadableWithItsReason) {
  const struct {
    const char* name;
    std::string body;
    const char* reason;  // what the reader says (a part of it)
  } answers[] = {
      {"garbage", "garbage", "invalid literal"},
      {"trailing bytes", R"({"retCode": "0", "config": {"redPackageRainSwitch": 1}} and more)",
       "expected end of input"},
      {"deep", Deep(), "nested deeper than 256 levels"},
      {"not UTF-8", "{\"retCode\": \"0\xff\"}", "ill-formed UTF-8 byte"},
  };
  Json scenario = Visit("campaign-visit");
  // The switch question is asked at each tap on the campaign sign while the campaign is not on.
  scenario["sim"]["taps"] = Json::array();
  for (double t : {16.0, 18.0, 20.0, 22.0})
    scenario["sim"]["taps"].push_back({{"t", t}, {"x", 0.3222}, {"y", 0.42}});
  scenario["sim"]["duration"] = 24;
  scenario["expect"] = {{"ready", {{"before", 10}}}};
  OutsideService service(scenario);
  for (const auto& a : answers)
    service.business().kit().InjectFailure(BusinessService::kApkConfigPath, Answer(a.body));

  SimScratch scratch;
  const SimVisit v = service.Play(scratch.dir(), scenario);
  ASSERT_TRUE(v.summary.is_object()) << "the main job writes its summary\n" << v.run.output;
  EXPECT_EQ(v.run.status, 0) << v.run.output;
  ASSERT_TRUE(v.summary["activity"].is_object()) << "the campaign sign's taps asked\n" << v.run.output;
  std::vector<std::string> codes;
  for (const Json& answer : v.summary["activity"]["answers"])
    if (answer["endpoint"] == "config") codes.push_back(answer["code"].get<std::string>());
  ASSERT_EQ(codes.size(), std::size(answers)) << "one switch question a tap\n" << v.run.output;
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    SCOPED_TRACE(answers[i].name);
    EXPECT_EQ(codes[i].rfind("unreadable: ", 0), 0u)
        << "an answer the system cannot read is reported unreadable, never as a success: "
        << codes[i].substr(0, 200);
    EXPECT_NE(codes[i].find(answers[i].reason), std::string::npos)
        << "with the reader's reason: " << codes[i];
    EXPECT_NE(v.run.output.find("config answered \"" + codes[i] + "\""), std::string::npos)
        << "the text summary says so too\n"
        << v.run.output;
  }
  for (const Json& step : v.summary["activity"]["steps"])
    EXPECT_NE(step["step"], "switch on") << "no answer the system could not read switched the campaign on";
}

TEST(UnreadableAnswers, AnswersNested32000DeepLeaveTheMainJobStanding) {
  SimScratch scratch;
  {
    SCOPED_TRACE("route requests answered deep");
    Json scenario = Visit("navigation-visit");
    OutsideService service(scenario);
    RouteService::Script deep;
    deep.kind = RouteService::Script::Kind::Failure;
    deep.failure = Answer(Deep());
    service.route().ScriptNext(deep, 100);
    scenario.erase("expect");
    const SimVisit v = service.Play(scratch.dir() / "route", scenario);
    ASSERT_TRUE(v.summary.is_object()) << "the main job writes its summary\n" << v.run.output;
    EXPECT_EQ(v.run.status, 0) << v.run.output;
    const Json& requests = v.summary["navigation"]["requests"];
    ASSERT_FALSE(requests.empty()) << v.run.output;
    for (const Json& r : requests) {
      EXPECT_EQ(r["outcome"], "success") << "the HTTP exchange itself succeeded";
      EXPECT_EQ(r["answer"].get<std::string>().rfind("unreadable: nested deeper than 256 levels", 0), 0u)
          << r.dump();
    }
  }
  {
    SCOPED_TRACE("every request answered deep");
    Json scenario = Visit("sample-visit");
    scenario["sim"]["duration"] = 12;
    scenario.erase("expect");
    OutsideService service(scenario);
    service.business().kit().InjectFailure("", Answer(Deep(), -1));
    const SimVisit v = service.Play(scratch.dir() / "every", scenario);
    ASSERT_TRUE(v.summary.is_object()) << "the main job writes its summary\n" << v.run.output;
    EXPECT_EQ(v.run.status, 0) << v.run.output;
    bool signature = false;
    for (const Json& s : v.summary["requests"]["signatures"]) {
      signature = true;
      EXPECT_EQ(s["outcome"].get<std::string>().rfind("unreadable: nested deeper than 256 levels", 0), 0u)
          << s.dump();
    }
    EXPECT_TRUE(signature) << "the scan asked for a signature\n" << v.run.output;
  }
}

}  // namespace
