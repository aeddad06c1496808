// The IoT stand-in over HTTP on 127.0.0.1: the sample site's readings served exactly as written under the
// base address, the token checked, the method checked, unknown devices refused.
#include <gtest/gtest.h>

#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "standins/cloud/iot/IotService.h"

namespace {

using standins::cloud::iot::IotService;
using Json = nlohmann::ordered_json;

class IotServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { iot_.Start(); }
  // An empty token sends no token header at all, which is how the case without a token differs
  // from the one with a wrong token.
  httplib::Result Get(const std::string& device, const std::string& token) {
    httplib::Client client("127.0.0.1", iot_.kit().port());
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("token", token);
    return client.Get(std::string(IotService::kBasePath) + device, headers);
  }
  IotService iot_;
};

TEST_F(IotServiceTest, ServesTheSampleReadingsToTheTokenAndRefusesTheRest) {
  EXPECT_EQ(iot_.token().size(), 48u) << "the sample token is 48 Base64 characters";
  EXPECT_EQ(iot_.baseUrl(), "http://127.0.0.1:" + std::to_string(iot_.kit().port()) + "/iot/v1/");

  auto office = Get("officebuilding/hall", iot_.token());
  // The result is empty when no HTTP answer came, so it is checked before it is read.
  ASSERT_TRUE(office);
  EXPECT_EQ(office->status, 200);
  const Json reply = Json::parse(office->body);
  EXPECT_EQ(reply["type"], "officebuilding");
  EXPECT_EQ(reply["officeBuilding"]["environment"]["humidity"], "41.4") << "a text stays a text";
  EXPECT_EQ(Json::parse(Get("meetingroom/gate-102", iot_.token())->body)["meetingRoom"]["schedules"],
            Json::array())
      << "an empty schedule is served as such";

  struct Case {
    const char* name;
    std::string device, token;
    int status;
  };
  // The unknown device is asked for with the right token; otherwise the 401 would hide the 404.
  const Case cases[] = {{"no token", "officebuilding/hall", "", 401},
                        {"a wrong token", "officebuilding/hall", "not-the-token", 401},
                        {"an unknown device", "meetingroom/none", iot_.token(), 404}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = Get(c.device, c.token);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
  }
  httplib::Client client("127.0.0.1", iot_.kit().port());
  // Device and token are both valid, so the method alone is to blame for the 405.
  auto post =
      client.Post("/iot/v1/officebuilding/hall", httplib::Headers{{"token", iot_.token()}}, "", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405) << "readings are read with GET";
  // Two readings, three refused cases and one POST make six.
  EXPECT_EQ(iot_.kit().requestCount(), 6u) << "every request is recorded";
}

TEST_F(IotServiceTest, AReplaceableDeviceAndToken) {
  // A JSON text value is served as its bare characters, without the quotes that dumping it would
  // add.
  iot_.SetDevice("meetingroom/x", Json("not json at all"));
  iot_.SetToken("t2");
  auto answer = Get("meetingroom/x", "t2");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "not json at all") << "a text reply is served as it is";
  // A separate service supplies a token other than t2, and that token no longer opens this one.
  EXPECT_EQ(Get("meetingroom/x", IotService(IotService::DefaultReadings()).token())->status, 401);
}

}  // namespace
