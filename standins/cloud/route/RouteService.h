// The walking-route stand-in: routes between two UTM points over a walkable graph of the site (junctions
// and the walkways between them, assets/site/walkways.json), through two doors: the route server of local
// mode on its own loopback port (a POST whose body is the percent-encoded JSON request) and the "NAVI"
// handler of the business service's signed transfer (cloud mode).
//
// Request: {"from": {"x", "y", "z", "theta"}, "to": {...}, "utm": "<zone>N"} (UTM metres). Answer:
// {"result": "0", "path": [{"x", "y", "z", "theta", "building", "floor", "status"}, ...]}: the start, where
// it joins the nearest walkway, the junctions of the shortest walk to where the destination's nearest walkway
// is left, and the destination; "status" is the turn code at each point (1 straight, 2/3/4 left,
// left-forward, left-back, 5/6/7 the same to the right, 9 the end), "theta" the heading of the leg leaving it
// (degrees clockwise from north). Result "1": the start lies outside the site's area, "2": the destination
// does, "4": start and destination are closer than 6 m apart horizontally and 3 m vertically (then "path" is
// empty).
//
// What it checks: on the route door POST, "Content-Type" "application/json", a body that percent-decodes
// to a JSON object of that shape with the site's zone; on the transfer door the payload's shape. A request
// with problems is answered with HTTP 400 on the route door and result "3" in the transfer. Every request
// is recorded (decoded request and problems).
//
// Scripting: the next answers can be replaced (a result code, an empty path, a path of (-1, -1, -1)
// points, an answer without a path, a malformed text, a failure of the request: an HTTP status or a dropped
// connection, on either door) and delayed, one scripted answer a well-formed request, in order; HTTP
// failures, dropped connections and empty bodies of every request through the kits' failure injection.
//
// Threads: configure and read from any thread; handlers run on the kits' server threads.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/kit/CloudKit.h"

namespace standins::cloud::route {

class RouteService {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr const char* kRoutePath = "/route";

  struct Node {
    std::string name;
    double x = 0, y = 0, z = 0;  // UTM metres
  };

  // One scripted answer, used once, in the order scripted.
  struct Script {
    // Route: the walk the graph gives (a delayed answer, say). Failure: the request fails as `failure`
    // says (its status and body, or the connection dropped) on the route door and in the transfer alike.
    enum class Kind { Result, EmptyPath, AllMinusOne, NoPath, Malformed, Failure, Route };
    Kind kind = Kind::Result;
    std::string result = "1";                 // Kind::Result: the "result" text
    std::string text = "not a route answer";  // Kind::Malformed: the whole answer
    double delaySeconds = 0;                  // real time before this answer
    kit::KitFailure failure{};                // Kind::Failure
  };

  struct Received {
    bool transfer = false;  // came through the signed transfer
    std::string body;       // the raw body (route door) or the payload text (transfer)
    Json request;           // the decoded request (null when it did not decode)
    std::vector<std::string> problems;
  };

  // Reads the walkable graph; throws std::runtime_error when the file cannot be read or is malformed.
  explicit RouteService(const std::filesystem::path& walkways = DefaultWalkways());
  ~RouteService();
  RouteService(const RouteService&) = delete;
  RouteService& operator=(const RouteService&) = delete;

  static std::filesystem::path DefaultWalkways();  // VESSA_SOURCE_DIR "/assets/site/walkways.json"

  // The route door on a free port of 127.0.0.1.
  void Start();
  void Stop();
  std::string url() const;  // the address to post to (the route path included)
  kit::CloudKit& kit() { return kit_; }

  // The handler of service "NAVI" for the business service, and its installation.
  business::BusinessService::TransferHandler TransferHandler();
  void Attach(business::BusinessService& business);

  void ScriptNext(Script script, int count = 1);
  void ClearScripts();

  std::vector<Received> received() const;
  std::size_t receivedCount() const;

  // The route answer for a request (no scripts): for tests that compare.
  Json Route(const Json& request) const;
  const std::vector<Node>& nodes() const { return nodes_; }
  std::string zone() const { return zone_; }

  // The percent-decoding of a form-encoded text ("%20" and "+" are blanks); none for a broken escape.
  static std::optional<std::string> PercentDecode(const std::string& text);

 private:
  // Checks and answers one decoded request (null when undecodable) as the text to send.
  std::string Answer(Json request, std::vector<std::string> problems, bool transfer, const std::string& body,
                     bool& refused);
  static void CheckRequest(const Json& request, const std::string& zone, std::vector<std::string>& problems);
  // Shortest walks from `from` to every junction: distances and the previous junction of each.
  void Walks(int from, std::vector<double>& distance, std::vector<int>& previous) const;
  // Where a point joins the walkways: the nearest point of the nearest walkway (a, b).
  struct Join {
    int a = 0, b = 0;
    double x = 0, y = 0;
  };
  Join Nearest(double x, double y) const;
  bool Inside(double x, double y) const;

  kit::CloudKit kit_;
  std::vector<Node> nodes_;
  std::vector<std::vector<std::pair<int, double>>> links_;
  std::vector<std::pair<int, int>> ways_;
  std::string zone_;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  mutable std::mutex mutex_;
  std::deque<Script> scripts_;
  std::vector<Received> received_;
};

}  // namespace standins::cloud::route
