// The business service's activity endpoints as a peer sees them: the scripted result codes in order per
// endpoint (then "0"), answers without their success members for other codes, the draws counted, the
// answers recorded, and failures and delays through the kit.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

#include "standins/cloud/business/BusinessService.h"

namespace standins::cloud::business {
namespace {

using Json = BusinessService::Json;
using Endpoint = ActivityScript::Endpoint;

// Runs a business service on loopback and talks to it over HTTP, so the checks cover the JSON on
// the wire as well as the service's own records. A test first scripts codes or injects failures on
// the service object, then calls the endpoint helpers, then reads back the draw count and the
// answers. The service is a fixture member, so scripts, counts and records start afresh for each
// test.
class ActivityEndpointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service starts first because the client is built from the port its kit reports.
    service.Start();
    client = std::make_unique<httplib::Client>("127.0.0.1", service.kit().port());
    client->set_read_timeout(10, 0);
  }

  std::pair<int, Json> Post(const std::string& path, const Json& body) {
    httplib::Headers headers{{"Authorization", "Bearer tok"}, {"deviceId", "d-1"}};
    auto answer = client->Post(path, headers, body.dump(), "application/json;charset=utf-8");
    // With no HTTP answer the status is 0 and the body null, so a failed connection shows up as a
    // mismatch in the caller's check.
    if (!answer) return {0, Json()};
    // Parsing without exceptions lets a plain-text body such as "busy" through as a discarded
    // value, and the status can still be checked.
    return {answer->status, Json::parse(answer->body, nullptr, false)};
  }
  Json Config() { return Post(BusinessService::kApkConfigPath, {{"serviceVersion", "v1.0.0"}}).second; }
  Json Involve() {
    return Post(BusinessService::kActivityInvolvePath, {{"serviceVersion", "v1.0.0"}}).second;
  }
  Json Draw() { return Post(BusinessService::kLotteryDrawPath, {{"lotteryId", "lottery-1"}}).second; }

  // Declared before the client, so the client is destroyed first. The token matches the bearer
  // header that Post sends.
  BusinessService service{BusinessServiceOptions{.apiKey = "key", .accessTokens = {"tok"}}};
  std::unique_ptr<httplib::Client> client;
};

TEST_F(ActivityEndpointsTest, EachEndpointAnswersItsScriptedCodesInOrderThenZero) {
  service.SetApkConfig({{"redPackageRainSwitch", 1}});
  service.activity().Script(Endpoint::Config, {"7"});
  service.activity().Script(Endpoint::Involve,
                            {ActivityScript::kNoSuchLottery, ActivityScript::kLotteryNotStarted,
                             ActivityScript::kMostDrawsReached, ActivityScript::kNoDrawRight});
  service.activity().Script(Endpoint::Draw, {ActivityScript::kNoPrize});

  EXPECT_EQ(Config(), (Json{{"retCode", "7"}, {"retMsg", "refused"}})) << "a refusal carries no config";
  EXPECT_EQ(Config()["config"]["redPackageRainSwitch"], 1) << "a used-up script answers \"0\"";
  // The codes are spelled out to pin the wire values; comparing with the constants would miss a
  // change to them. Comparing the whole object also catches an extra member.
  for (const char* code : {"90000003", "90000004", "20220003", "20220002"})
    EXPECT_EQ(Involve(), (Json{{"result_code", code}})) << "in the order scripted, without involve_result";
  const Json joined = Involve();
  EXPECT_EQ(joined["result_code"], "0");
  EXPECT_EQ(joined["involve_result"]["lottery_result"]["lottery_id"], "lottery-1");
  EXPECT_EQ(Draw(), (Json{{"result_code", " 20220005 "}})) << "the no-prize code keeps its blanks";
  EXPECT_EQ(Draw()["lottery_result"]["award"]["award_name"], "postcard");
  // The refused draw counts as well as the winning one.
  EXPECT_EQ(service.activity().draws(), 2);

  const auto answered = service.activity().answered();
  // Two config answers, five involve and two draw make nine in call order, so index 7 is the first
  // draw.
  ASSERT_EQ(answered.size(), 9u);
  EXPECT_EQ(answered[0].endpoint, Endpoint::Config);
  EXPECT_EQ(answered[0].code, "7");
  EXPECT_EQ(answered[7].endpoint, Endpoint::Draw);
  EXPECT_EQ(answered[7].code, " 20220005 ");
}

TEST_F(ActivityEndpointsTest, FailuresAndDelaysGoThroughTheKit) {
  service.kit().InjectFailure(BusinessService::kLotteryDrawPath,
                              kit::KitFailure{.status = 503, .body = "busy"});
  EXPECT_EQ(Post(BusinessService::kLotteryDrawPath, {{"lotteryId", "x"}}).first, 503);
  EXPECT_EQ(service.activity().draws(), 0) << "a draw the kit failed is not counted";
  service.kit().InjectFailure(BusinessService::kActivityInvolvePath, kit::KitFailure{.delaySeconds = 0.2});
  // The clock starts after the injection, and the bound sits 10 ms under the 0.2 s delay to leave
  // room for timer rounding.
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(Involve()["result_code"], "0");
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(190));
}

}  // namespace
}  // namespace standins::cloud::business
