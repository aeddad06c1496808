// The positioning stand-in on its own: the answer is the scenario's ground truth for the frame time stamp,
// with noise when set; shape and header problems are recorded and refused; refusals and malformed answers
// are served in order; the direct door reads a multipart form and refuses other bodies.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "standins/cloud/positioning/PositioningService.h"

namespace {

using Json = nlohmann::ordered_json;
using standins::cloud::kit::KitRequest;
using standins::cloud::positioning::PositioningOptions;
using standins::cloud::positioning::PositioningService;

constexpr const char* kScenario = R"({"engine": {"frameRate": 10, "startTimestampNs": 1000000000,
  "trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0},
                 {"t": 10, "position": [351200, 3456800, 5.5], "yawDeg": 0}]}})";

Json Payload(const std::string& timestamp) {
  auto one = [](Json object) { return Json::array({std::move(object)}); };
  Json p = Json::object();
  p["user"] = {{"id", "123"},           {"vpsType", "v"}, {"vpsMode", "FullMode"}, {"intfVersion", "sfsfs"},
               {"slamSession", "haha"}, {"image", "/9j/"}};
  p["camera"] = {{"fx", "500"}, {"fy", "500"},   {"cx", "320"},
                 {"cy", "240"}, {"utmcode", ""}, {"weather", "0"}};
  p["distortion"] = {{"k1", "0"}, {"k2", "0"}, {"k3", "0"}, {"r1", "0"}, {"r2", "0"}};
  p["slam2"] = one({{"x", "0"},
                    {"y", "0"},
                    {"z", "0"},
                    {"qx", "0"},
                    {"qy", "0"},
                    {"qz", "0"},
                    {"qw", "1"},
                    {"index", nullptr}});
  p["slam"] = one({{"x", "0"},
                   {"y", "0"},
                   {"z", "0"},
                   {"qx", "0"},
                   {"qy", "0"},
                   {"qz", "0"},
                   {"qw", "1"},
                   {"mode", "0"},
                   {"index", "1"}});
  p["imu"] = one({{"azimuth", "0"},
                  {"pitch", "0"},
                  {"roll", "0"},
                  {"qx", "0"},
                  {"qy", "0"},
                  {"qz", "0"},
                  {"qw", "1"},
                  {"accuracy", "3"}});
  p["gps"] = one({{"longitude", "1"},
                  {"latitude", "2"},
                  {"altitude", "3"},
                  {"accuracy", "4"},
                  {"utcTime", "5"},
                  {"timestamp", "6"},
                  {"hz", "0.2"},
                  {"speed", "0"},
                  {"bearing", "0"}});
  p["lbs"] = one({{"env", "1"},
                  {"envConfidence", "90"},
                  {"floor", "0"},
                  {"floorConfidence", "0"},
                  {"hz", "0.2"},
                  {"utcTime", nullptr},
                  {"timestamp", nullptr}});
  p["imgDetail"] = one({{"aperture", "1.8"},
                        {"exposureTime", "0.01"},
                        {"iso", "100"},
                        {"timestamp", timestamp},
                        {"utcTime", "7"}});
  p["magnet"] = one({{"x", "0"}, {"y", "0"}, {"z", "0"}, {"accuracy", "3"}});
  p["gravity"] = one({{"x", "0"}, {"y", "9.8"}, {"z", "0"}, {"accuracy", "3"}});
  return p;
}

KitRequest JsonRequest() {
  KitRequest request;
  request.method = "POST";
  request.headers = {{"Authorization", "key"}, {"Content-Type", "application/json;charset=utf-8"}};
  return request;
}

TEST(PositioningStandin, AnswersTheGroundTruthOfTheFrameTime) {
  PositioningService service(PositioningService::ScenarioFromJson(kScenario));
  auto handler = service.TransferHandler();
  // 5 s after the start: half-way along the walk north.
  const Json answer = handler(Payload("6000000000"), JsonRequest());
  const Json& pose = answer["content"][0]["pose"];
  EXPECT_EQ(answer["content"][0]["status"], "succeeded");
  EXPECT_NEAR(pose["t"][0].get<double>(), 351200.0, 1e-6);
  EXPECT_NEAR(pose["t"][1].get<double>(), 3456790.0, 1e-6) << "the pose follows the frame time stamp";
  ASSERT_EQ(pose["r"].size(), 9u);
  // Heading north, level: the optical axis (third column) points north.
  EXPECT_NEAR(pose["r"][2].get<double>(), 0.0, 1e-9);
  EXPECT_NEAR(pose["r"][5].get<double>(), 1.0, 1e-9);
  EXPECT_NEAR(pose["r"][8].get<double>(), 0.0, 1e-9);
  ASSERT_EQ(service.received().size(), 1u);
  EXPECT_TRUE(service.received()[0].problems.empty());
  EXPECT_EQ(service.received()[0].timestampNs, 6000000000);
}

TEST(PositioningStandin, NoiseRefusalsAndMalformedAnswers) {
  PositioningService service(PositioningService::ScenarioFromJson(kScenario),
                             PositioningOptions{0.5, 1.0, 7, 0.0, 0.9f});
  auto handler = service.TransferHandler();
  const Json noisy = handler(Payload("1000000000"), JsonRequest());
  const double dx = noisy["content"][0]["pose"]["t"][0].get<double>() - 351200.0;
  EXPECT_NE(dx, 0.0) << "position noise is applied";
  EXPECT_LT(std::abs(dx), 5.0) << "noise stays within ten standard deviations";

  service.RefuseNext(1, "too dark");
  service.MalformNext(1, "not json at all");
  EXPECT_EQ(handler(Payload("1000000000"), JsonRequest())["content"][0], "not json at all")
      << "malformed answers come first";
  const Json refused = handler(Payload("1000000000"), JsonRequest())["content"][0];
  EXPECT_EQ(refused["status"], "failed");
  EXPECT_EQ(refused["information"], "too dark");
  EXPECT_EQ(handler(Payload("1000000000"), JsonRequest())["content"][0]["status"], "succeeded");
}

TEST(PositioningStandin, StoppingDoesNotWaitForTheScriptedLatency) {
  PositioningService service(PositioningService::ScenarioFromJson(kScenario),
                             PositioningOptions{0.0, 0.0, 1, 60.0, 0.9f});
  service.StartDirect();
  httplib::Client client("127.0.0.1", service.directKit().port());
  client.set_read_timeout(120, 0);
  std::thread caller([&client] { client.Post(PositioningService::kDirectPath, "x", "text/plain"); });
  ASSERT_TRUE(service.directKit().WaitForRequests(1, std::chrono::seconds(10)));
  const auto stopAt = std::chrono::steady_clock::now();
  service.StopDirect();
  const auto stopTook = std::chrono::steady_clock::now() - stopAt;
  caller.join();
  EXPECT_LT(stopTook, std::chrono::seconds(30))
      << "a 60 s latency must not keep the stopping stand-in waiting for it";
}

TEST(PositioningStandin, ShapeAndHeaderProblemsAreRecordedAndRefused) {
  PositioningService service(PositioningService::ScenarioFromJson(kScenario));
  auto handler = service.TransferHandler();
  struct Case {
    const char* name;
    Json payload;
    bool jsonHeader;
    const char* problem;
  };
  Json number = Payload("1000000000");
  number["camera"]["fx"] = 500;
  Json noImage = Payload("1000000000");
  noImage["user"].erase("image");
  Json notArray = Payload("1000000000");
  notArray["gps"] = notArray["gps"][0];
  Json noStamp = Payload("");
  const std::vector<Case> cases = {
      {"number instead of text", number, true, "camera.fx is neither a text nor null"},
      {"no image", noImage, true, "user.image is not a Base64 image"},
      {"group not an array", notArray, true, "gps is not an array of one object"},
      {"no time stamp", noStamp, true, "no frame time stamp (imgDetail.timestamp)"},
      {"form content type", Payload("1000000000"), false, "Content-Type is not JSON: text/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.ClearReceived();
    KitRequest request = JsonRequest();
    if (!c.jsonHeader) request.headers[1].second = "text/plain";
    const Json answer = handler(c.payload, request)["content"][0];
    EXPECT_EQ(answer["status"], "failed");
    ASSERT_EQ(service.received().size(), 1u);
    const std::vector<std::string> problems = service.received()[0].problems;
    EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end()) << "problem recorded";
  }
}

TEST(PositioningStandin, DirectDoorReadsTheForm) {
  PositioningService service(PositioningService::ScenarioFromJson(kScenario));
  service.StartDirect();
  httplib::Client client("127.0.0.1", service.directKit().port());
  const httplib::MultipartFormDataItems form = {
      {"user_0_id", "123", "", "text/plain; encoding=utf-8"},
      {"user_0_vpsType", "v", "", "text/plain; encoding=utf-8"},
      {"user_0_vpsMode", "FullMode", "", "text/plain; encoding=utf-8"},
      {"image_0_bytes", std::string("\xFF\xD8\xFF", 3), "", "application/octet-stream"},
      {"imgDetail_0_timestamp", "1000000000", "", "text/plain; encoding=utf-8"}};
  auto result = client.Post(PositioningService::kDirectPath, form);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(Json::parse(result->body)["status"], "succeeded");
  ASSERT_EQ(service.received().size(), 1u);
  EXPECT_EQ(service.received()[0].parts.size(), 5u);

  auto plain = client.Post(PositioningService::kDirectPath, "x=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 400) << "a body that is no form is refused";
  service.StopDirect();
}

}  // namespace
