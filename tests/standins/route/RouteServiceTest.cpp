// The route stand-in: routes over the sample site's walkways through the route door (percent-encoded JSON
// bodies, as the system's POST sends them) and the business service's "NAVI" transfer, its refusals of
// malformed requests and its scripted answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <string>

#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/route/RouteService.h"

namespace {

using standins::cloud::route::RouteService;
using Json = RouteService::Json;

// Keys go in as from, to, utm, and the dumped body keeps that order. The order matters: the
// refusal test sends the same keys with utm first and expects a 400.
Json Request(double fx, double fy, double tx, double ty, const std::string& utm = "51RN") {
  Json r = Json::object();
  r["from"] = {{"x", fx}, {"y", fy}, {"z", 5.5}, {"theta", 0}};
  r["to"] = {{"x", tx}, {"y", ty}, {"z", 4.0}, {"theta", 0}};
  r["utm"] = utm;
  return r;
}

// Percent-encodes everything but letters, digits, '.', '-' and '_', so the JSON's quotes, braces
// and colons all travel as escapes: '{' is 0x7B, high half 7 and low half 11, giving "%7b".
std::string Encode(const std::string& text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  // The bytes must be unsigned: a negative char would be an invalid argument to isalnum, and its
  // shift would index before the start of the hex table.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class RouteDoor : public ::testing::Test {
 protected:
  // Each test gets its own fixture and so its own started service, which is why received requests
  // can be counted from zero and scripts don't leak between tests.
  void SetUp() override { route_.Start(); }
  httplib::Result Post(const std::string& body, const std::string& type = "application/json") {
    httplib::Client client("127.0.0.1", route_.kit().port());
    return client.Post(RouteService::kRoutePath, body, type);
  }
  RouteService route_;
};

TEST_F(RouteDoor, RoutesFollowTheWalkwaysFromStartToDestination) {
  // From the court's west end to the toilet: east along the court, north past the pond, then north.
  const auto answer = Post(Encode(Request(351186, 3456771, 351226, 3456812).dump()));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  const Json route = Json::parse(answer->body);
  EXPECT_EQ(route["result"], "0");
  const Json& path = route["path"];
  ASSERT_GE(path.size(), 4u) << path.dump();
  EXPECT_EQ(path.front()["x"], 351186.0) << "the path starts where the user stands";
  EXPECT_EQ(path.back()["y"], 3456812.0) << "and ends at the destination";
  EXPECT_EQ(path.back()["status"], 9);
  // Adds up the leg lengths. The straight line is hypot(40, 41), about 57 m, and one right-angled
  // way round is 40 + 41 = 81 m, so the limit of 90 leaves little room for a detour.
  double walked = 0;
  for (std::size_t i = 1; i < path.size(); ++i)
    walked += std::hypot(path[i]["x"].get<double>() - path[i - 1]["x"].get<double>(),
                         path[i]["y"].get<double>() - path[i - 1]["y"].get<double>());
  EXPECT_LT(walked, 90.0) << "the shortest walk, not a detour through the garden";
  bool turned = false;
  // One point with a status from 2 to 7 is enough; the destination's 9 lies outside that range and
  // can't satisfy the check by itself.
  for (const auto& p : path)
    turned = turned || (p["status"].get<int>() >= 2 && p["status"].get<int>() <= 7);
  EXPECT_TRUE(turned) << "the corners carry turn codes: " << path.dump();
  ASSERT_EQ(route_.receivedCount(), 1u);
  EXPECT_TRUE(route_.received()[0].problems.empty());
}

TEST_F(RouteDoor, ResultsForPointsOutsideTheSiteOrTooClose) {
  struct Case {
    Json request;
    const char* result;
  };
  // In turn: a start 86 m west of the walk above, a destination 129 m north of its start, and two
  // points only hypot(3, 2), about 3.6 m, apart.
  const Case cases[] = {{Request(351100, 3456771, 351200, 3456816), "1"},
                        {Request(351200, 3456771, 351200, 3456900), "2"},
                        {Request(351200, 3456771, 351203, 3456773), "4"}};
  for (const Case& c : cases) {
    const Json answer = Json::parse(Post(Encode(c.request.dump()))->body);
    EXPECT_EQ(answer["result"], c.result) << c.request.dump();
    EXPECT_TRUE(answer["path"].empty());
  }
}

TEST_F(RouteDoor, MalformedRequestsAreRefused) {
  struct Case {
    const char* name;
    std::string body;
    std::string type;
  };
  Json unordered = Json::object();
  unordered["utm"] = "51RN";
  unordered["from"] = Request(1, 2, 3, 4)["from"];
  unordered["to"] = Request(1, 2, 3, 4)["to"];
  // Each case spoils one thing only: the zone, the key order, an escape with one hex digit instead
  // of two, or the content type over an otherwise good body.
  const Case cases[] = {
      {"another zone", Encode(Request(351200, 3456771, 351200, 3456816, "50RN").dump()), "application/json"},
      {"keys out of order", Encode(unordered.dump()), "application/json"},
      {"a broken escape", "%7", "application/json"},
      {"form type", Encode(Request(351200, 3456771, 351200, 3456816).dump()), "text/plain"},
  };
  for (const Case& c : cases) {
    const auto answer = Post(c.body, c.type);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, 400) << c.name << ": " << answer->body;
    // Refused requests are recorded too, so the newest entry belongs to the post just made.
    EXPECT_FALSE(route_.received().back().problems.empty()) << c.name;
  }
  // Decoding turns '+' into a space and takes upper-case hex digits, while Encode writes
  // lower-case ones.
  EXPECT_EQ(RouteService::PercentDecode("a%20b+c%7B"), std::optional<std::string>("a b c{"));
}

TEST_F(RouteDoor, ScriptedAnswersComeFirstInOrder) {
  route_.ScriptNext({RouteService::Script::Kind::Result, "3"});
  route_.ScriptNext({RouteService::Script::Kind::EmptyPath});
  route_.ScriptNext({RouteService::Script::Kind::AllMinusOne});
  route_.ScriptNext({RouteService::Script::Kind::Malformed, "", "oops"});
  // The same body is posted five times against four scripted answers, so only the script can
  // explain the differences, and the fifth post finds it used up.
  const std::string body = Encode(Request(351200, 3456771, 351200, 3456816).dump());
  EXPECT_EQ(Json::parse(Post(body)->body)["result"], "3");
  EXPECT_TRUE(Json::parse(Post(body)->body)["path"].empty());
  const Json minusOne = Json::parse(Post(body)->body);
  ASSERT_FALSE(minusOne["path"].empty());
  EXPECT_EQ(minusOne["path"][0]["z"], -1);
  EXPECT_EQ(Post(body)->body, "oops");
  EXPECT_EQ(Json::parse(Post(body)->body)["result"], "0") << "then the routes again";
}

TEST(RouteTransfer, TheNaviHandlerAnswersInTheContentList) {
  RouteService route;
  standins::cloud::business::BusinessService business({.apiKey = ""});
  route.Attach(business);
  // The handler is called directly, without starting the door, so no HTTP or percent-encoding is
  // involved.
  const Json answer = route.TransferHandler()(Request(351200, 3456771, 351200, 3456816), {});
  ASSERT_TRUE(answer["content"].is_array());
  ASSERT_EQ(answer["content"].size(), 1u);
  EXPECT_EQ(answer["content"][0], route.Route(Request(351200, 3456771, 351200, 3456816)));
  // The braces build the object {"to": 1}: from and utm are absent and to is not a point. The
  // refusal still comes inside the content list, as a result code.
  const Json refused = route.TransferHandler()(Json{{"to", 1}}, {});
  EXPECT_EQ(refused["content"][0]["result"], "3") << "a malformed payload is answered as a server failure";
  EXPECT_TRUE(route.received()[0].transfer);
}

}  // namespace
