/*
 * Loads a graph of junctions and walkways from JSON, checks it once, and answers walking-route
 * requests from it. The HTTP handler set up in the constructor and the transfer handler both end
 * in Answer, which checks and records the request and then gives a scripted answer or calls Route.
 * Route snaps both ends to a walkway with Nearest, runs Walks from either end of the start's
 * walkway, and turns the shortest candidate into path points. The graph does not change after
 * construction and is read without a lock; mutex_ guards the scripts and the recorded requests.
 */
#include "standins/cloud/route/RouteService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <queue>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace standins::cloud::route {

namespace {

using Json = RouteService::Json;

constexpr double kPi = 3.14159265358979323846;
constexpr double kSamePoint =
    0.5;  // metres: a start or destination this close to a junction is that junction

// Value of one hexadecimal digit in either case; -1 for another character, which PercentDecode
// takes as a broken escape.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Heading of the leg a -> b, degrees clockwise from north.
double Heading(double ax, double ay, double bx, double by) {
  // East goes first into atan2, so 0 is north and angles grow clockwise: a leg due east gives 90,
  // one due west -90, which the next line lifts to 270.
  double degrees = std::atan2(bx - ax, by - ay) * 180.0 / kPi;
  if (degrees < 0) degrees += 360.0;
  return degrees;
}

// The turn code at a point entering along (ix, iy) and leaving along (ox, oy) (UTM, x east, y north).
int TurnCode(double ix, double iy, double ox, double oy) {
  const double cross = ix * oy - iy * ox;  // > 0: the walk turns anticlockwise, to the left
  const double dot = ix * ox + iy * oy;
  // The unsigned angle between the two directions, 0 to 180; the side comes from the sign of
  // cross. Walking north (0, 1) and then east (1, 0) gives cross -1 and dot 0, so 90 degrees to
  // the right, code 5.
  const double turn = std::abs(std::atan2(cross, dot)) * 180.0 / kPi;
  if (turn < 20.0) return 1;
  const bool left = cross > 0;
  if (turn < 60.0) return left ? 3 : 6;
  if (turn < 135.0) return left ? 2 : 5;
  return left ? 4 : 7;
}

// The key is looked up first because reading a missing key of a const object is not allowed.
bool IsNumber(const Json& object, const char* key) {
  return object.contains(key) && object[key].is_number() && std::isfinite(object[key].get<double>());
}

}  // namespace

std::filesystem::path RouteService::DefaultWalkways() {
  return std::filesystem::path(VESSA_SOURCE_DIR) / "assets/site/walkways.json";
}

RouteService::RouteService(const std::filesystem::path& walkways) {
  std::ifstream in(walkways);
  if (!in) throw std::runtime_error("cannot read the walkable graph " + walkways.string());
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions gives a discarded value for broken text. That is not an object, so
  // the first check below reports it with the file's name.
  const Json graph = Json::parse(text.str(), nullptr, false);
  auto fail = [&walkways](const std::string& why) {
    throw std::runtime_error(walkways.string() + ": " + why);
  };
  if (!graph.is_object()) fail("not a JSON object");
  if (!graph.contains("utmCode") || !graph["utmCode"].is_string()) fail("\"utmCode\" must be a text");
  zone_ = graph["utmCode"].get<std::string>();
  const Json& area = graph.value("area", Json::object());
  if (!area.contains("min") || !area.contains("max") || area["min"].size() != 2 || area["max"].size() != 2)
    fail("\"area\" needs \"min\" and \"max\" [east, north]");
  minX_ = area["min"][0];
  minY_ = area["min"][1];
  maxX_ = area["max"][0];
  maxY_ = area["max"][1];
  if (!graph.contains("nodes") || !graph["nodes"].is_array() || graph["nodes"].empty())
    fail("\"nodes\" must be a non-empty list");
  for (const Json& node : graph["nodes"]) {
    if (!node.contains("name") || !node["name"].is_string() || !node.contains("position") ||
        !node["position"].is_array() || node["position"].size() != 3)
      fail("every node needs a \"name\" and a \"position\" [east, north, height]");
    nodes_.push_back({node["name"], node["position"][0], node["position"][1], node["position"][2]});
  }
  // One list for each node, at the node's own index, so this has to come after the nodes are read
  // and before the walkways fill it.
  links_.resize(nodes_.size());
  // Turns a node name into its index in nodes_; of duplicate names the first wins.
  auto index = [this, &fail](const Json& name) {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (name.is_string() && nodes_[i].name == name.get<std::string>()) return static_cast<int>(i);
    fail("a walkway names an unknown node " + name.dump());
    return -1;
  };
  for (const Json& way : graph.value("walkways", Json::array())) {
    if (!way.is_array() || way.size() != 2) fail("a walkway is a pair of node names");
    const int a = index(way[0]);
    const int b = index(way[1]);
    // Lengths are horizontal, without the junctions' heights. Each walkway goes into the lists of
    // both its ends, so it can be walked either way.
    const double length = std::hypot(nodes_[a].x - nodes_[b].x, nodes_[a].y - nodes_[b].y);
    links_[a].emplace_back(b, length);
    links_[b].emplace_back(a, length);
    ways_.emplace_back(a, b);
  }
  // Nearest relies on this: it needs a walkway to choose from.
  if (ways_.empty()) fail("\"walkways\" must name at least one walkway");
  kit_.On("POST", kRoutePath, [this](const kit::KitRequest& request) {
    std::vector<std::string> problems;
    const std::string contentType = request.header("Content-Type").value_or("");
    // Compares just the start of the header, so a suffix such as "; charset=utf-8" passes.
    if (contentType.rfind("application/json", 0) != 0)
      problems.push_back("Content-Type is not application/json: " + contentType);
    Json decoded;
    if (const auto text = PercentDecode(request.body)) {
      decoded = Json::parse(*text, nullptr, false);
      if (decoded.is_discarded()) {
        // Null makes Answer skip the shape checks, so no follow-on problems are added to this one.
        decoded = nullptr;
        problems.push_back("the decoded body is not JSON");
      }
    } else {
      problems.push_back("the body is not percent-encoded text");
    }
    bool refused = false;
    std::string answer = Answer(std::move(decoded), std::move(problems), false, request.body, refused);
    return kit::KitResponse::Json(answer, refused ? 400 : 200);
  });
}

RouteService::~RouteService() {
  // kit_ is declared first and so destroyed last. Its handler uses the other members, so the kit
  // is stopped here, before they go.
  kit_.Stop();
}

void RouteService::Start() {
  kit_.Start();
}

void RouteService::Stop() {
  kit_.Stop();
}

std::string RouteService::url() const {
  return kit_.Url(kRoutePath);
}

// The handler keeps a bare pointer to this service, which has to outlive whatever holds the
// handler. It ignores `refused`, which Answer leaves false for a transfer.
business::BusinessService::TransferHandler RouteService::TransferHandler() {
  return [this](const Json& payload, const kit::KitRequest&) {
    bool refused = false;
    const std::string answer = Answer(payload, {}, true, payload.dump(), refused);
    // Parsed back so that a good answer sits in the list as an object, not as a quoted string.
    Json parsed = Json::parse(answer, nullptr, false);
    // A malformed scripted answer still travels inside the content list, as a text.
    return Json{{"content", Json::array({parsed.is_discarded() ? Json(answer) : parsed})}};
  };
}

void RouteService::Attach(business::BusinessService& business) {
  business.SetTransferHandler("NAVI", TransferHandler());
}

// Adds `count` copies at the end of the queue; zero or less adds nothing.
void RouteService::ScriptNext(Script script, int count) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i)
    scripts_.push_back(script);
}

// A script that a running request has already taken is still played.
void RouteService::ClearScripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

// Returns a copy made under the lock, so the caller can go through it while handlers append.
std::vector<RouteService::Received> RouteService::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::size_t RouteService::receivedCount() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

std::optional<std::string> RouteService::PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // An escape needs two more characters: "%20" becomes 2 * 16 + 0 = 32, a blank, while a text
      // ending in "%2" is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = Hex(text[i + 1]);
      const int low = Hex(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Collects problems instead of stopping at the first, so the record lists them together; a request
// that is not an object ends the checks at once.
void RouteService::CheckRequest(const Json& request, const std::string& zone,
                                std::vector<std::string>& problems) {
  if (!request.is_object()) {
    problems.push_back("the request is not a JSON object");
    return;
  }
  std::vector<std::string> keys;
  for (const auto& item : request.items())
    keys.push_back(item.key());
  // Json is an ordered_json, which keeps the keys in the order sent, so this catches extra and
  // reordered keys as well as missing ones.
  if (keys != std::vector<std::string>{"from", "to", "utm"})
    problems.push_back("the request's keys are not \"from\", \"to\", \"utm\" in this order");
  for (const char* end : {"from", "to"}) {
    if (!request.contains(end) || !request[end].is_object()) {
      problems.push_back(std::string("\"") + end + "\" is not an object");
      continue;
    }
    for (const char* key : {"x", "y", "z", "theta"})
      if (!IsNumber(request[end], key)) problems.push_back(std::string(end) + "." + key + " is not a number");
  }
  // The text has to be the graph's utmCode followed by "N": a utmCode of "33" accepts "33N".
  if (!request.contains("utm") || !request["utm"].is_string())
    problems.push_back("\"utm\" is not a text");
  else if (request["utm"].get<std::string>() != zone + "N")
    problems.push_back("\"utm\" is " + request["utm"].dump() + ", not the site's zone " + zone + "N");
}

RouteService::Join RouteService::Nearest(double x, double y) const {
  Join best;
  double bestDistance = std::numeric_limits<double>::max();
  for (const auto& [a, b] : ways_) {
    const Node& p = nodes_[a];
    const Node& q = nodes_[b];
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double length2 = dx * dx + dy * dy;
    // Where the point projects onto the walkway, 0 at p and 1 at q; a walkway without length uses
    // p. For p (0, 0), q (10, 0) and the point (12, 3), f is 120 / 100 = 1.2, is clamped to 1 and
    // joins at q, about 3.6 m away.
    double f = length2 > 0 ? ((x - p.x) * dx + (y - p.y) * dy) / length2 : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    const double jx = p.x + f * dx, jy = p.y + f * dy;
    const double d = std::hypot(jx - x, jy - y);
    // Strictly less, so of equally near walkways the first in the file wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = {a, b, jx, jy};
    }
  }
  return best;
}

bool RouteService::Inside(double x, double y) const {
  return x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_;
}

// Dijkstra's algorithm. Junctions that cannot be reached keep an infinite distance; their previous
// stays -1, as does that of `from`, which ends the walk back in Route.
void RouteService::Walks(int from, std::vector<double>& distance, std::vector<int>& previous) const {
  distance.assign(nodes_.size(), std::numeric_limits<double>::infinity());
  previous.assign(nodes_.size(), -1);
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  distance[from] = 0;
  open.emplace(0.0, from);
  while (!open.empty()) {
    const auto [d, node] = open.top();
    open.pop();
    // Entries are not updated in place: a shorter way adds a new one, and the older, longer one is
    // dropped here when it surfaces.
    if (d > distance[node]) continue;
    for (const auto& [next, length] : links_[node]) {
      if (d + length < distance[next]) {
        distance[next] = d + length;
        previous[next] = node;
        open.emplace(distance[next], next);
      }
    }
  }
}

// Expects a request that has passed CheckRequest, since the coordinates are read without further
// tests. The start is checked first, so two ends outside the area give "1".
Json RouteService::Route(const Json& request) const {
  const double fx = request["from"]["x"], fy = request["from"]["y"], fz = request["from"]["z"];
  const double tx = request["to"]["x"], ty = request["to"]["y"], tz = request["to"]["z"];
  if (!Inside(fx, fy)) return Json{{"result", "1"}, {"path", Json::array()}};
  if (!Inside(tx, ty)) return Json{{"result", "2"}, {"path", Json::array()}};
  // Both limits must hold: 5 m apart with 1 m of height gives "4", but 5 m apart with 4 m of
  // height is routed.
  if (std::hypot(fx - tx, fy - ty) < 6.0 && std::abs(fz - tz) < 3.0)
    return Json{{"result", "4"}, {"path", Json::array()}};
  // Join the walkways where they pass nearest to the start, leave them where they pass nearest to the
  // destination, and walk the shortest way between, through either end of each of the two walkways.
  const Join start = Nearest(fx, fy);
  const Join end = Nearest(tx, ty);
  // The path does not use the request's heights. Both ends and both joins take the height of the
  // first node of the start's walkway; junctions keep their own.
  const double ground = nodes_[start.a].z;
  using Point = std::array<double, 3>;
  std::vector<Point> best;
  double bestLength = std::numeric_limits<double>::infinity();
  auto length = [](const std::vector<Point>& walk) {
    double total = 0;
    for (std::size_t i = 1; i < walk.size(); ++i)
      total += std::hypot(walk[i][0] - walk[i - 1][0], walk[i][1] - walk[i - 1][1]);
    return total;
  };
  const bool sameWay = (start.a == end.a && start.b == end.b);
  // On a single walkway the direct leg between the joins needs no junction. Candidates through its
  // ends are still tried below, but replace it only when strictly shorter.
  if (sameWay) {
    best = {{fx, fy, ground}, {start.x, start.y, ground}, {end.x, end.y, ground}, {tx, ty, ground}};
    bestLength = length(best);
  }
  // Up to four candidates, either end of one walkway to either end of the other. Whole walks are
  // compared, with the legs to and from the joins, because the nearest pair of junctions may not
  // give the shortest walk.
  for (int first : {start.a, start.b}) {
    std::vector<double> distance;
    std::vector<int> previous;
    Walks(first, distance, previous);
    for (int last : {end.a, end.b}) {
      if (!std::isfinite(distance[last])) continue;
      std::vector<Point> walk{{fx, fy, ground}, {start.x, start.y, ground}};
      std::vector<int> junctions;
      // previous leads backwards from `last` to `first`, so each junction is put in at the front.
      for (int node = last; node != -1; node = previous[node])
        junctions.insert(junctions.begin(), node);
      for (int node : junctions)
        walk.push_back({nodes_[node].x, nodes_[node].y, nodes_[node].z});
      walk.push_back({end.x, end.y, ground});
      walk.push_back({tx, ty, ground});
      if (const double l = length(walk); l < bestLength) {
        bestLength = l;
        best = std::move(walk);
      }
    }
  }
  // Points closer than half a metre to the one before are one point; the destination stays.
  std::vector<Point> points;
  for (std::size_t i = 0; i < best.size(); ++i) {
    const bool last = i + 1 == best.size();
    if (!points.empty() &&
        std::hypot(best[i][0] - points.back()[0], best[i][1] - points.back()[1]) < kSamePoint) {
      // The merged point takes the destination's coordinates, so the path ends exactly where the
      // request asked.
      if (last) points.back() = best[i];
      continue;
    }
    points.push_back(best[i]);
  }
  Json path = Json::array();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    int status = 1;
    double theta = 0;
    if (i + 1 < points.size()) theta = Heading(p[0], p[1], points[i + 1][0], points[i + 1][1]);
    // The end is tested before the start, so a path merged down to one point gets 9. The last
    // point has no leg leaving it and keeps theta 0.
    if (i + 1 == points.size()) {
      status = 9;
    } else if (i > 0) {
      const auto& before = points[i - 1];
      const auto& after = points[i + 1];
      status = TurnCode(p[0] - before[0], p[1] - before[1], after[0] - p[0], after[1] - p[1]);
    }
    path.push_back(Json{{"x", p[0]},
                        {"y", p[1]},
                        {"z", p[2]},
                        {"theta", theta},
                        {"building", ""},
                        {"floor", "1"},
                        {"status", status}});
  }
  return Json{{"result", "0"}, {"path", std::move(path)}};
}

// `problems` arrives with what the door found, and CheckRequest adds to it; the answer names the
// first. On the HTTP door `refused` then becomes status 400.
std::string RouteService::Answer(Json request, std::vector<std::string> problems, bool transfer,
                                 const std::string& body, bool& refused) {
  if (!request.is_null()) CheckRequest(request, zone_, problems);
  std::optional<Script> script;
  {
    // Taking the script and recording the request under one lock keeps the two orders in step when
    // handlers overlap. The lock ends before the delay and the routing, so a slow answer does not
    // hold up others.
    std::lock_guard lock(mutex_);
    if (problems.empty() && !scripts_.empty()) {
      script = scripts_.front();
      scripts_.pop_front();
    }
    // Recorded before the answer is made, so a request that a script makes fail is in the list
    // too.
    received_.push_back({transfer, body, request, problems});
  }
  if (!problems.empty()) {
    refused = !transfer;
    return Json{{"result", "3"}, {"message", "bad request: " + problems.front()}}.dump();
  }
  // Comes before the switch, so a script of any kind can be delayed, a Failure included.
  if (script && script->delaySeconds > 0) kit::CloudKit::WaitInHandler(script->delaySeconds);
  if (!script) return Route(request).dump();
  switch (script->kind) {
    case Script::Kind::Route:
      return Route(request).dump();
    case Script::Kind::Failure:
      throw kit::KitFault(script->failure);
    case Script::Kind::NoPath:
      return Json{{"result", "0"}}.dump();
    case Script::Kind::Result:
      return Json{{"result", script->result}, {"path", Json::array()}}.dump();
    case Script::Kind::EmptyPath:
      return Json{{"result", "0"}, {"path", Json::array()}}.dump();
    case Script::Kind::AllMinusOne: {
      Json path = Json::array();
      for (int i = 0; i < 3; ++i)
        path.push_back(Json{{"x", -1}, {"y", -1}, {"z", -1}, {"theta", 0}, {"status", 1}});
      return Json{{"result", "0"}, {"path", std::move(path)}}.dump();
    }
    case Script::Kind::Malformed:
      return script->text;
  }
  return Route(request).dump();
}

}  // namespace standins::cloud::route
