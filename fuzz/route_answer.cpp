// The route answer of the walking navigation, as the navigation manager reads it on both paths: local mode
// (the route server's answer to the form-encoded request) and cloud mode (the business service's answer to
// the signed transfer "NAVI", whose payload content holds the route answer). A loopback server gives the
// answer; the first byte chooses the path and whether the server answers with success or HTTP 500; the rest
// is the answer text.
//
// What must hold: one attempt ends in exactly one of the outcomes — a route (the callback once, success
// exactly when a point is left, no all-(-1) point, every number finite, the lists aligned), an ending of
// the navigation with one error 5, 6 or 7, an interrupt, an unreadable answer that changes nothing but the
// wait, or a retry after error 16 or 17 — and never waits on; the answer's own words choose it where they
// tell (a failed transfer or an empty local answer is retried, results 1 to 4 end with their error, a
// wrapper without content or an answer without "path" interrupts); a route read written back as a route
// answer reads back to the same points and data.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/AndroidBridge.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/VireSwitch.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LoopbackServer.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/host/HostObject.h"
#include "platform/io/HttpClient.h"
#include "platform/io/Json.h"
#include "standins/cloud/kit/CloudKit.h"
#include "world/ResourceManager.h"

using standins::cloud::kit::CloudKit;
using standins::cloud::kit::KitResponse;

namespace {

constexpr const char* kRoutePath = "/route";

// The host's message hub: keeps the navigation errors and interrupts it is told.
class Hub : public platform::host::HostObject {
 public:
  Hub() : HostObject(nullptr) {}
  platform::host::HostValue call(std::string_view method, const platform::host::HostArgs& args) override {
    if (method == "fireNavigationError" && !args.empty()) errors.push_back(args[0].asInt());
    if (method == "navigationInterrupt") ++interrupts;
    return {};
  }
  std::vector<int> errors;
  int interrupts = 0;
};

struct Route {
  int calls = 0;
  bool success = false;
  std::vector<Vector3d> points;
  std::vector<double> headings;
  std::vector<NavigationManager::NaviData> data;
};

NavigationManager::RouteCallback Into(Route& route) {
  return [&route](bool success, const std::vector<Vector3d>& points, const std::vector<double>& headings,
                  const std::vector<NavigationManager::NaviData>& data) {
    ++route.calls;
    route.success = success;
    route.points = points;
    route.headings = headings;
    route.data = data;
  };
}

// The route as a route answer again.
std::string Written(const Route& route) {
  nlohmann::ordered_json path = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < route.points.size(); ++i)
    path.push_back({{"x", route.points[i].x},
                    {"y", route.points[i].y},
                    {"z", route.points[i].z},
                    {"theta", route.headings[i]},
                    {"building", route.data[i].building},
                    {"floor", route.data[i].floorFlag},
                    {"status", route.data[i].status}});
  return nlohmann::ordered_json{{"path", path}}.dump();
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// What the answer must end in, where the answer alone tells it.
enum class Expected { Unknown, Retry, Interrupt, Ending5, Ending6, Ending7 };

Expected ExpectedOf(const std::string& text, bool cloud, int status) {
  if (status != 200) return Expected::Retry;
  if (!cloud && (text.empty() || StartsWith(text, "network error") || StartsWith(text, "http error") ||
                 StartsWith(text, ResourceManager::kEmptyAnswer)))
    return Expected::Retry;
  const auto parsed = platform::io::Json::TryParse(text);
  if (!parsed) return Expected::Unknown;
  const nlohmann::ordered_json* answer = &*parsed;
  if (cloud) {
    if (!parsed->is_object() || !parsed->contains("payload") || !(*parsed)["payload"].is_object() ||
        !(*parsed)["payload"].contains("content") || !(*parsed)["payload"]["content"].is_array() ||
        (*parsed)["payload"]["content"].empty())
      return Expected::Interrupt;
    answer = &(*parsed)["payload"]["content"][0];
  }
  if (!answer->is_object()) return Expected::Unknown;
  if (answer->contains("result")) {
    const std::string result = platform::io::Json::AsText((*answer)["result"]);
    if (result == "1") return Expected::Ending5;
    if (result == "2" || result == "3") return Expected::Ending6;
    if (result == "4") return Expected::Ending7;
  }
  if (!answer->contains("path")) return Expected::Interrupt;
  return Expected::Unknown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool cloud = (data[0] & 1) != 0;
  const int status = (data[0] & 2) != 0 ? 500 : 200;
  const std::string text = vessa::fuzz::Text(data + 1, size - 1);

  CloudKit& kit = vessa::fuzz::LoopbackServer();
  kit.ClearRequests();
  const std::string path = cloud ? CloudServiceApi::kTransferPath : kRoutePath;
  kit.Respond("POST", path, KitResponse::Text(text, status));

  vessa::fuzz::FreshApp app(true);
  VireSwitch::switchData().cloudService = cloud ? 1 : 0;
  auto config = std::make_shared<ResourceManager::GameConfig>();
  config->CloudServiceUrl = kit.baseUrl();
  config->CloudServiceUrl2 = kit.baseUrl();
  config->NavigationUrl = kit.Url(kRoutePath);
  ResourceManager::m_GameConfig = config;
  CloudServiceApi::signatureNavi = "fuzz-signature";  // held: the transfer goes out at once
  auto hub = std::make_shared<Hub>();
  AndroidBridge::SetAndroidVessaMessageHub(hub);

  NavigationManager* manager = NavigationManager::Instance();
  FUZZ_REQUIRE(manager != nullptr, "the navigation manager exists");
  NavigationManager::m_IsNavigating = true;
  manager->m_IsGettingNavigationInfo = true;  // as a request series waits for its first answer
  Route route;
  const double to[] = {351200.0, 3456816.0, 4.0};
  const nlohmann::ordered_json request = {{"from", {{"x", 351200.0}, {"y", 3456770.0}, {"z", 5.5}}},
                                          {"to", {{"x", to[0]}, {"y", to[1]}, {"z", to[2]}}},
                                          {"utm", "51RN"}};
  NavigationManager::RouteAttempt attempt;
  attempt.cloud = cloud;
  attempt.destination = Vector3d(to[0], to[1], to[2]);
  attempt.DestName = "Hall";
  attempt.callback = Into(route);
  if (cloud) {
    attempt.request = request;
    manager->SendHttpRequestToCloud(std::move(attempt));
  } else {
    attempt.url = config->NavigationUrl;
    attempt.sendStr = request.dump();
    manager->SendHttpRequestToLocal(std::move(attempt));
  }

  // Frames until the attempt ended one way or another: a callback, the navigation over, the wait over
  // (an unreadable answer) with no retry waiting out its pause, or a second attempt (a retry).
  auto requests = [&] {
    std::size_t n = 0;
    for (const auto& r : kit.requests())
      if (r.path == path) ++n;
    return n;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    while (platform::io::HttpClient::PendingInProcess() > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    app.engine().RunFrame();
    const bool waitOver = !manager->m_IsGettingNavigationInfo && !manager->IsRetryWaiting();
    if (route.calls > 0 || !NavigationManager::m_IsNavigating || waitOver || requests() >= 2) break;
  }
  const bool navigating = NavigationManager::m_IsNavigating;
  // No further attempts: a retry already sent finds the navigation over when its answer comes.
  NavigationManager::m_IsNavigating = false;
  for (int i = 0; i < 3; ++i) {
    while (platform::io::HttpClient::PendingInProcess() > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    app.engine().RunFrame();
  }
  const bool retried = requests() >= 2;

  FUZZ_REQUIRE(!manager->m_IsGettingNavigationInfo, "an answered attempt waits no more");
  const Expected expected = ExpectedOf(text, cloud, status);
  FUZZ_REQUIRE(retried == (expected == Expected::Retry),
               "an attempt is retried exactly when it failed, or the route server answered nothing");
  const int ending = expected == Expected::Ending5   ? 5
                     : expected == Expected::Ending6 ? 6
                     : expected == Expected::Ending7 ? 7
                                                     : 0;
  if (ending != 0)
    FUZZ_REQUIRE(!navigating && route.calls == 0 && hub->errors == std::vector<int>{ending},
                 "results 1 to 4 end the navigation with their error");
  if (expected == Expected::Interrupt)
    FUZZ_REQUIRE(!navigating && route.calls == 0 && hub->errors.empty() && hub->interrupts == 1,
                 "an answer without a route list interrupts the navigation");
  FUZZ_REQUIRE(route.calls <= 1, "the route callback comes at most once");
  if (retried) {
    FUZZ_REQUIRE(route.calls == 0, "a retried attempt gives no route");
    FUZZ_REQUIRE(hub->errors.size() == 1 && (hub->errors[0] == 16 || hub->errors[0] == 17),
                 "a retry follows one error 16 or 17");
    FUZZ_REQUIRE(hub->interrupts == 0, "a retry is no interrupt");
    return 0;
  }
  FUZZ_REQUIRE(requests() == 1, "one attempt, one request");
  if (route.calls == 1) {
    FUZZ_REQUIRE(navigating, "a route keeps the navigation going");
    FUZZ_REQUIRE(hub->errors.empty() && hub->interrupts == 0, "a route is no error");
    FUZZ_REQUIRE(route.points.size() == route.headings.size() && route.points.size() == route.data.size(),
                 "points, headings and data align");
    FUZZ_REQUIRE(route.success == !route.points.empty(), "a route succeeds exactly when a point is left");
    FUZZ_REQUIRE((manager->m_CurrentDestinationName == "Hall") == route.success,
                 "only a route that succeeds names the destination");
    for (std::size_t i = 0; i < route.points.size(); ++i) {
      const Vector3d& p = route.points[i];
      FUZZ_REQUIRE(
          std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(route.headings[i]),
          "route numbers are finite");
      FUZZ_REQUIRE(!(p.x == -1 && p.y == -1 && p.z == -1), "an all-(-1) point is dropped");
    }
    if (route.success) {
      Route again;
      NavigationManager::m_IsNavigating = true;
      manager->DealNavigationData(Written(route), Into(again));
      FUZZ_REQUIRE(again.calls == 1 && again.success && again.points.size() == route.points.size(),
                   "a route written back reads back");
      for (std::size_t i = 0; i < route.points.size(); ++i) {
        FUZZ_REQUIRE(again.points[i] == route.points[i] && again.headings[i] == route.headings[i],
                     "a point written back reads back bit for bit");
        FUZZ_REQUIRE(again.data[i].building == route.data[i].building &&
                         again.data[i].floorFlag == route.data[i].floorFlag &&
                         again.data[i].status == route.data[i].status,
                     "a point's data written back reads back");
      }
    }
    return 0;
  }
  if (!navigating) {
    const bool ended = hub->errors.size() == 1 && hub->interrupts == 0 &&
                       (hub->errors[0] == 5 || hub->errors[0] == 6 || hub->errors[0] == 7);
    const bool interrupted = hub->errors.empty() && hub->interrupts == 1;
    FUZZ_REQUIRE(ended || interrupted, "a navigation ends with one error 5, 6 or 7 or one interrupt");
    return 0;
  }
  FUZZ_REQUIRE(hub->errors.empty() && hub->interrupts == 0, "an unreadable answer tells the host nothing");
  return 0;
}
