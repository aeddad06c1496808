// The positioning stand-in on its own, sent the pictures the tracking-engine stand-in takes: the answer is
// the pose of the camera that took the picture (the frame its mark names, held as the picture shows), with
// noise when set, whatever frame time stamp the request carries; a picture it cannot match is not localised;
// shape and header problems are recorded and refused; refusals and malformed answers are served in order;
// the direct door reads a multipart form and refuses other bodies.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/Base64.h"
#include "standins/cloud/positioning/PositioningService.h"
#include "standins/trevane/scenario/SyntheticScene.h"
#include "tests/common/EnginePicture.h"

namespace {

using Json = nlohmann::ordered_json;
using standin::trevane::SyntheticScene;
using standins::cloud::kit::KitRequest;
using standins::cloud::positioning::PositioningOptions;
using standins::cloud::positioning::PositioningService;

// A walk north at 2 m/s, 1.5 m above the ground, towards a facade 50 m ahead, past a tree and a person on
// the right; ten frames a second.
constexpr const char* kScenario = R"({"engine": {"frameRate": 10, "startTimestampNs": 1000000000,
  "trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0},
                 {"t": 10, "position": [351200, 3456800, 5.5], "yawDeg": 0}],
  "scene": {"groundZ": 4.0,
            "buildings": [{"from": [351170, 3456830], "to": [351230, 3456830], "height": 20}],
            "trees": [{"position": [351196, 3456796], "radius": 1.0, "height": 5}],
            "people": [{"position": [351201.5, 3456788], "radius": 0.3, "height": 1.7}]}}})";
// The row width and plane sizes used to edit pictures below come from these constants, so they
// must be the dimensions the engine's pictures really have.
constexpr int kHdWidth = vessa::test::kEnginePictureWidth, kHdHeight = vessa::test::kEnginePictureHeight;

// The HD picture of frame `index` that the tracking-engine stand-in takes while it plays kScenario with the
// display at `rotation`, as a request carries it.
std::vector<std::uint8_t> EnginePicture(int index, int rotation,
                                        const std::function<void(std::vector<std::uint8_t>&)>& edit = {}) {
  // The edit function receives the raw NV21 buffer, luma plane first and V, U pairs after it. The
  // tests below use it to spoil the picture before it is sent.
  return vessa::test::EnginePicture(kScenario, index, rotation, edit);
}
std::string Base64Of(const std::vector<std::uint8_t>& bytes) {
  return platform::io::Base64::Encode(bytes);
}
// The frame time stamp of frame `index` of kScenario.
std::string StampOf(int index) {
  // At ten frames a second one frame lasts 100000000 ns, and the scenario starts at 1000000000 ns.
  // Frame 50 is therefore stamped 6000000000.
  return std::to_string(1000000000LL + index * 100000000LL);
}

// A well-formed request of the frame time stamp `timestamp` carrying the picture `image` (Base64).
Json Payload(const std::string& timestamp, const std::string& image) {
  // Most groups travel as an array holding one object, while user, camera and distortion are plain
  // objects. The service refuses a group that comes without its array.
  auto one = [](Json object) { return Json::array({std::move(object)}); };
  Json p = Json::object();
  p["user"] = {{"id", "123"},           {"vpsType", "v"}, {"vpsMode", "FullMode"}, {"intfVersion", "sfsfs"},
               {"slamSession", "haha"}, {"image", image}};
  // Numbers are written as texts throughout. A bare JSON number is recorded as a problem, whereas
  // null is accepted, as in the index of slam2 below.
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
  // This group carries the frame time stamp that the service records. An empty text here counts as
  // a missing stamp.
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
  // Content-Type must stay the second header, because the test of header problems replaces it by
  // its index.
  request.headers = {{"Authorization", "key"}, {"Content-Type", "application/json;charset=utf-8"}};
  return request;
}

// The camera's axes in UTM read from an answer's rotation (row-major, columns the camera's x, y, z).
struct Axes {
  // The y axis is left out: in a rotation, x and z already determine it.
  double x[3], z[3];
};
Axes AxesOf(const Json& pose) {
  // With nine numbers stored row by row, a column takes every third one: 0, 3, 6 for x and 2, 5, 8
  // for z.
  const Json& r = pose["r"];
  return {{r[0].get<double>(), r[3].get<double>(), r[6].get<double>()},
          {r[2].get<double>(), r[5].get<double>(), r[8].get<double>()}};
}

TEST(PositioningStandin, AnswersThePoseOfTheCameraThatTookThePictureHeldAsThePictureShows) {
  // Frame 50 is 5 s into the walk north: half-way. The phone's back camera is a landscape sensor fixed in
  // the phone: its picture's columns (the camera's x axis) run down a portrait display.
  struct Case {
    const char* name;
    int rotation;
    double x[3];  // the camera's x axis in UTM (east, north, up)
  };
  // The optical axis points north in all four cases, so turning the phone only rolls the picture
  // around it. The x axis goes from down to east, up and west as the display rotation rises from 0
  // to 3.
  const Case cases[] = {{"portrait", 0, {0, 0, -1}},
                        {"landscape left", 1, {1, 0, 0}},
                        {"portrait upside down", 2, {0, 0, 1}},
                        {"landscape right", 3, {-1, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each case keeps the list of received requests at exactly one.
    PositioningService service(PositioningService::ScenarioFromJson(kScenario));
    auto handler = service.TransferHandler();
    const Json answer = handler(Payload(StampOf(50), Base64Of(EnginePicture(50, c.rotation))), JsonRequest());
    const Json& pose = answer["content"][0]["pose"];
    ASSERT_EQ(answer["content"][0]["status"], "succeeded") << answer.dump();
    // The walk keeps its easting, and at 2 m/s it has covered 10 m of northing after 5 s: 3456780
    // + 10 = 3456790. The tight tolerance works because the default options add no noise.
    EXPECT_NEAR(pose["t"][0].get<double>(), 351200.0, 1e-6);
    EXPECT_NEAR(pose["t"][1].get<double>(), 3456790.0, 1e-6) << "where the camera took the picture";
    EXPECT_NEAR(pose["t"][2].get<double>(), 5.5, 1e-6);
    ASSERT_EQ(pose["r"].size(), 9u);
    const Axes axes = AxesOf(pose);
    for (int i = 0; i < 3; ++i) {
      // Level and heading north means the z axis is (0, 1, 0), so only component 1 is 1.
      EXPECT_NEAR(axes.z[i], i == 1 ? 1.0 : 0.0, 1e-9)
          << "heading north, level: the optical axis points north";
      EXPECT_NEAR(axes.x[i], c.x[i], 1e-9) << "the camera held as its picture shows, axis component " << i;
    }
    ASSERT_EQ(service.received().size(), 1u);
    EXPECT_TRUE(service.received()[0].problems.empty());
    EXPECT_EQ(service.received()[0].frameId, 50u) << "the mark the picture carries";
  }
}

TEST(PositioningStandin, ARequestWithAnotherFramesPictureIsAnsweredWithThatFramesPose) {
  PositioningService service(PositioningService::ScenarioFromJson(kScenario));
  auto handler = service.TransferHandler();
  // The request says frame 20 (2 s, 4 m along the walk); its picture is frame 70's (7 s, 14 m along).
  const Json answer = handler(Payload(StampOf(20), Base64Of(EnginePicture(70, 0))), JsonRequest());
  ASSERT_EQ(answer["content"][0]["status"], "succeeded") << answer.dump();
  const Json& pose = answer["content"][0]["pose"];
  // Frame 70 lies 7 s into the walk, at 3456780 + 14 = 3456794. An answer that followed the time
  // stamp of frame 20 would give 3456784, so the two cannot be confused.
  EXPECT_NEAR(pose["t"][1].get<double>(), 3456794.0, 1e-6)
      << "a positioning service knows only the picture: the pose is that of the camera that took it";
  EXPECT_NEAR(AxesOf(pose).x[2], -1.0, 1e-9) << "held in portrait, as that picture shows";
  ASSERT_EQ(service.received().size(), 1u);
  // The record keeps both sources apart: the frame id is read from the picture's mark, the time
  // stamp from the request.
  EXPECT_EQ(service.received()[0].frameId, 70u);
  EXPECT_EQ(service.received()[0].timestampNs, 1000000000LL + 20 * 100000000LL);
}

TEST(PositioningStandin, APictureItCannotMatchIsNotLocalised) {
  // Gives a reference to one brightness byte. The luma plane starts the buffer and has one byte
  // per pixel, so a pixel is at y * width + x.
  const auto luma = [](std::vector<std::uint8_t>& nv21, int x, int y) -> std::uint8_t& {
    return nv21[static_cast<std::size_t>(y) * kHdWidth + x];
  };
  // The mark's blocks: 24 of width / 80 at the top left, height / 60 high.
  constexpr int kMarkWidth = 24 * kHdWidth / 80, kMarkHeight = kHdHeight / 60;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> picture;
  };
  const std::vector<Case> cases = {
      {"the mark covered by the sky around it", EnginePicture(50, 0,
                                                              [&](std::vector<std::uint8_t>& nv21) {
                                                                // Each column of the mark takes the brightness two
                                                                // rows below the mark's lower edge, so the blocks
                                                                // vanish into the sky instead of leaving a visible
                                                                // patch.
                                                                for (int y = 0; y < kMarkHeight; ++y)
                                                                  for (int x = 0; x < kMarkWidth; ++x)
                                                                    luma(nv21, x, y) =
                                                                        luma(nv21, x, kMarkHeight + 2);
                                                              })},
      {"the mark blanked grey", EnginePicture(50, 0,
                                              [&](std::vector<std::uint8_t>& nv21) {
                                                // Here the patch stays visible, but every block has
                                                // the same brightness and no frame can be read from
                                                // it.
                                                for (int y = 0; y < kMarkHeight; ++y)
                                                  for (int x = 0; x < kMarkWidth; ++x)
                                                    luma(nv21, x, y) = 128;
                                              })},
      {"the picture turned a half turn",
       EnginePicture(50, 0,
                     [&](std::vector<std::uint8_t>& nv21) {
                       // Reversing the whole plane swaps first and last rows and columns together,
                       // which is a half turn.
                       std::reverse(nv21.begin(), nv21.begin() + kHdWidth * kHdHeight);
                       // The V, U pairs reversed as pairs.
                       auto* pairs = reinterpret_cast<std::uint16_t*>(nv21.data() + kHdWidth * kHdHeight);
                       // The chroma plane holds width * height / 2 bytes, so width * height / 4
                       // pairs. Reversing them as 16-bit units keeps V ahead of U; reversing
                       // single bytes would swap the two and change the colours as well as the
                       // direction.
                       std::reverse(pairs, pairs + kHdWidth * kHdHeight / 4);
                     })},
      {"a mark naming a frame whose camera saw something else",
       EnginePicture(70, 0,
                     [&](std::vector<std::uint8_t>& nv21) {
                       // The mark is readable but names frame 0, while the picture was taken 14 m
                       // further along the walk. A readable mark is thus not enough: the picture
                       // must also fit the frame it names.
                       SyntheticScene::DrawFrameMark(kHdWidth, kHdHeight, 0, nv21.data());
                     })},
      {"no picture at all", {0xFF, 0xD8, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PositioningService service(PositioningService::ScenarioFromJson(kScenario));
    auto handler = service.TransferHandler();
    // The request is stamped for frame 50 in every case, even though one picture comes from frame
    // 70, so the stamp cannot be what decides the outcome.
    const Json answer = handler(Payload(StampOf(50), Base64Of(c.picture)), JsonRequest())["content"][0];
    EXPECT_EQ(answer["status"], "failed") << "a picture the service cannot match is not localised";
    // An unmatched picture is a normal negative answer with its own information text and no pose.
    // It leaves the list of problems empty, unlike a badly shaped request.
    EXPECT_EQ(answer["information"], "no match");
    EXPECT_FALSE(answer.contains("pose"));
    ASSERT_EQ(service.received().size(), 1u);
    EXPECT_TRUE(service.received()[0].problems.empty()) << "the request itself is well formed";
  }
}

TEST(PositioningStandin, NoiseRefusalsAndMalformedAnswers) {
  const std::string picture = Base64Of(EnginePicture(0, 0));
  // The first option is the standard deviation of the position noise, 0.5, so the bound of 5.0
  // below is ten of them. The fourth is the latency, zero here so that the answers come at once.
  PositioningService service(PositioningService::ScenarioFromJson(kScenario),
                             PositioningOptions{0.5, 1.0, 7, 0.0, 0.9f});
  auto handler = service.TransferHandler();
  const Json noisy = handler(Payload(StampOf(0), picture), JsonRequest());
  // The easting is 351200 along the whole walk, so whatever differs from it is noise.
  const double dx = noisy["content"][0]["pose"]["t"][0].get<double>() - 351200.0;
  EXPECT_NE(dx, 0.0) << "position noise is applied";
  EXPECT_LT(std::abs(dx), 5.0) << "noise stays within ten standard deviations";

  // Both calls set up a single answer each, and the three requests that follow use them up in
  // turn: the malformed one first although it was set second, then the refusal, then an ordinary
  // answer. Another request in between would shift the sequence.
  service.RefuseNext(1, "too dark");
  service.MalformNext(1, "not json at all");
  EXPECT_EQ(handler(Payload(StampOf(0), picture), JsonRequest())["content"][0], "not json at all")
      << "malformed answers come first";
  const Json refused = handler(Payload(StampOf(0), picture), JsonRequest())["content"][0];
  EXPECT_EQ(refused["status"], "failed");
  EXPECT_EQ(refused["information"], "too dark");
  EXPECT_EQ(handler(Payload(StampOf(0), picture), JsonRequest())["content"][0]["status"], "succeeded");
}

TEST(PositioningStandin, StoppingDoesNotWaitForTheScriptedLatency) {
  // The fourth option holds each answer back for 60 s, far longer than the stop may take.
  PositioningService service(PositioningService::ScenarioFromJson(kScenario),
                             PositioningOptions{0.0, 0.0, 1, 60.0, 0.9f});
  service.StartDirect();
  httplib::Client client("127.0.0.1", service.directKit().port());
  // The client must be willing to wait longer than the latency, or it could give up by itself and
  // leave nothing pending when the service stops.
  client.set_read_timeout(120, 0);
  // The post blocks until it is answered or cut off, so it needs a thread of its own. Its result
  // does not matter here. The thread uses the client by reference and is joined before the client
  // goes out of scope.
  std::thread caller([&client] { client.Post(PositioningService::kDirectPath, "x", "text/plain"); });
  // The stop proves something only while a request is being held back, so the test first waits for
  // the request to arrive.
  ASSERT_TRUE(service.directKit().WaitForRequests(1, std::chrono::seconds(10)));
  const auto stopAt = std::chrono::steady_clock::now();
  service.StopDirect();
  const auto stopTook = std::chrono::steady_clock::now() - stopAt;
  caller.join();
  // Half the latency leaves ample room for a slow machine and still tells a prompt stop from one
  // that sat out the 60 s.
  EXPECT_LT(stopTook, std::chrono::seconds(30))
      << "a 60 s latency must not keep the stopping stand-in waiting for it";
}

TEST(PositioningStandin, ShapeAndHeaderProblemsAreRecordedAndRefused) {
  PositioningService service(PositioningService::ScenarioFromJson(kScenario));
  auto handler = service.TransferHandler();
  // With jsonHeader false the request is sent as text/plain; the problem is the exact text that
  // must appear in the record.
  struct Case {
    const char* name;
    Json payload;
    bool jsonHeader;
    const char* problem;
  };
  const std::string picture = Base64Of(EnginePicture(0, 0));
  // Each payload starts as a well-formed one and has a single thing changed, so the expected
  // problem can be traced to that change.
  Json number = Payload(StampOf(0), picture);
  number["camera"]["fx"] = 500;
  Json noImage = Payload(StampOf(0), picture);
  noImage["user"].erase("image");
  Json notArray = Payload(StampOf(0), picture);
  // Takes the object out of its array: the content stays the same and only the shape is wrong.
  notArray["gps"] = notArray["gps"][0];
  Json noStamp = Payload("", picture);
  const std::vector<Case> cases = {
      {"number instead of text", number, true, "camera.fx is neither a text nor null"},
      {"no image", noImage, true, "user.image is not a Base64 image"},
      {"group not an array", notArray, true, "gps is not an array of one object"},
      {"no time stamp", noStamp, true, "no frame time stamp (imgDetail.timestamp)"},
      {"form content type", Payload(StampOf(0), picture), false, "Content-Type is not JSON: text/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One service handles all the cases, so the previous request must be cleared or the count
    // below would be 2 from the second case on.
    service.ClearReceived();
    KitRequest request = JsonRequest();
    // Index 1 is the Content-Type entry of JsonRequest; the authorization header before it is left
    // alone.
    if (!c.jsonHeader) request.headers[1].second = "text/plain";
    const Json answer = handler(c.payload, request)["content"][0];
    EXPECT_EQ(answer["status"], "failed");
    ASSERT_EQ(service.received().size(), 1u);
    const std::vector<std::string> problems = service.received()[0].problems;
    // The text is searched for anywhere in the list, so a case may report further problems without
    // failing the test.
    EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end()) << "problem recorded";
  }
}

TEST(PositioningStandin, DirectDoorReadsTheForm) {
  const std::vector<std::uint8_t> picture = EnginePicture(30, 0);
  PositioningService service(PositioningService::ScenarioFromJson(kScenario));
  service.StartDirect();
  httplib::Client client("127.0.0.1", service.directKit().port());
  // Form parts are named by group, index and key, as in user_0_id. The picture travels as raw
  // bytes instead of Base64, and these five parts are enough for an answer: no camera, gps or slam
  // part is needed.
  const httplib::MultipartFormDataItems form = {
      {"user_0_id", "123", "", "text/plain; encoding=utf-8"},
      {"user_0_vpsType", "v", "", "text/plain; encoding=utf-8"},
      {"user_0_vpsMode", "FullMode", "", "text/plain; encoding=utf-8"},
      {"image_0_bytes", std::string(picture.begin(), picture.end()), "", "application/octet-stream"},
      {"imgDetail_0_timestamp", StampOf(30), "", "text/plain; encoding=utf-8"}};
  auto result = client.Post(PositioningService::kDirectPath, form);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  // The direct door returns the result object itself, while the transfer handler wraps it in a
  // content array; hence no content[0] here.
  const Json answer = Json::parse(result->body);
  EXPECT_EQ(answer["status"], "succeeded");
  // Frame 30 is 3 s into the walk, so 6 m along it: 3456780 + 6 = 3456786.
  EXPECT_NEAR(answer["pose"]["t"][1].get<double>(), 3456786.0, 1e-6) << "the camera of the form's picture";
  ASSERT_EQ(service.received().size(), 1u);
  EXPECT_EQ(service.received()[0].parts.size(), 5u);

  // This body has a content type of its own but is not multipart. It gets an HTTP 400, unlike an
  // unmatched picture, which is answered with a failed status in the JSON.
  auto plain = client.Post(PositioningService::kDirectPath, "x=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 400) << "a body that is no form is refused";
  service.StopDirect();
}

}  // namespace
