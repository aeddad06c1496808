/*
 * Rebuilds the story of each navigation from separate signals: host commands, HTTP exchanges, host
 * messages and the manager's fields after a frame. The callbacks put small events into per-frame
 * buffers, EndFrame joins these in a fixed order into one list, and Gather walks that list once to
 * cut it into rows. Requests and answers are paired by exchange id. ToJson and Text read what
 * Gather left, so Finish has to run before their rows and overall outcome mean anything.
 */
#include "app/SimNavigation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "app/SimAlignment.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "standins/host/HostApp.h"
#include "standins/host/MessageHub.h"
#include "world/ResourceManager.h"

namespace vessa::app {

namespace {

using Json = SimObserver::Json;
using Point = std::array<double, 2>;

constexpr const char* kTransferPath = "/service/transfer";

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The route server's body is form-encoded JSON ("%7B%22from%22..."), as the resource hub posts it.
std::optional<std::string> FormDecode(const std::string& text) {
  // Gives -1 for a character that is no hex digit, which the caller tests before it combines two
  // digits.
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      // Both digits must lie inside the text, so a body cut off after "%7" gives none rather than
      // a partial text. "%7B" becomes 7 * 16 + 11 = 123, the opening brace, and the index then
      // skips the two digits.
      if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return std::nullopt;
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A number the route format allows: a JSON number or a text that holds one.
std::optional<double> Number(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    try {
      std::size_t used = 0;
      const double d = std::stod(v.get<std::string>(), &used);
      // std::stod stops at the first character it cannot use, so the whole text must have been
      // consumed: "12.5" uses 4 of 4 and passes, "12.5m" uses 4 of 5 and gives none. An empty or
      // out-of-range text throws and ends as none too.
      if (used == v.get<std::string>().size()) return d;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

// All three coordinates must be present and numeric; one missing key makes the whole place
// unreadable. A null request, left by a body that could not be read, also ends here as none.
std::optional<std::array<double, 3>> Place(const Json& request, const char* end) {
  if (!request.is_object() || !request.contains(end) || !request[end].is_object()) return std::nullopt;
  const Json& p = request[end];
  std::array<double, 3> out{};
  int i = 0;
  for (const char* key : {"x", "y", "z"}) {
    if (!p.contains(key)) return std::nullopt;
    const auto v = Number(p[key]);
    if (!v) return std::nullopt;
    out[static_cast<std::size_t>(i++)] = *v;
  }
  return out;
}

// Strings come back without quotes and other values as their JSON text, so the callers'
// comparisons treat 0 and "0" alike.
std::string AsText(const Json& v) {
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// What a route answer (the object the system reads) says; `usable`: it holds a point the system keeps.
std::string Describe(const Json& route, bool& usable) {
  // Cleared first so that each early return below leaves the answer marked unusable.
  usable = false;
  if (!route.is_object()) return "not a route answer";
  if (route.contains("result")) {
    const std::string result = AsText(route["result"]);
    // Just these four results end the reading; another value falls through and the path decides.
    if (result == "1" || result == "2" || result == "3" || result == "4") return "result \"" + result + "\"";
  }
  if (!route.contains("path")) return "no path";
  const Json& path = route["path"];
  if (!path.is_array()) return "a path that is not a list";
  if (path.empty()) return "an empty path";
  int kept = 0;
  for (const Json& p : path) {
    if (!p.is_object() || !p.contains("x") || !p.contains("y")) return "a route point without x or y";
    const auto x = Number(p["x"]), y = Number(p["y"]);
    // A missing z counts as 0, so a point (-1, -1) without z is kept, while one with z = -1 is
    // dropped as a filler. A path of three points with one such filler reads "a route of 2
    // points". A single malformed point rejects the whole path.
    const auto z = p.contains("z") ? Number(p["z"]) : std::optional<double>(0.0);
    if (!x || !y || !z) return "a route point that is not a number";
    if (!(*x == -1 && *y == -1 && *z == -1)) ++kept;
  }
  if (kept == 0) return fmt::format("no usable point ({} of (-1, -1, -1))", path.size());
  usable = true;
  return fmt::format("a route of {} point{}", kept, kept == 1 ? "" : "s");
}

std::string PlaceText(const std::optional<std::array<double, 3>>& p) {
  return p ? fmt::format("E {:.2f} N {:.2f}", (*p)[0], (*p)[1]) : std::string("an unreadable place");
}

Json PlaceJson(const std::optional<std::array<double, 3>>& p) {
  return p ? Json::array({(*p)[0], (*p)[1], (*p)[2]}) : Json(nullptr);
}

}  // namespace

// Gather writes these texts into the row outcomes, so changing one changes the summary and the
// JSON.
const char* SimNavigation::StateText(State state) {
  switch (state) {
    case State::Idle:
      return "idle";
    case State::Requesting:
      return "waiting for a route";
    case State::Following:
      return "following the route";
    case State::Stalled:
      return "stalled: no usable route";
  }
  return "idle";
}

SimNavigation::State SimNavigation::FinalState() const {
  // The flag is never reset: once a frame has found the manager, the last state noted stands, even
  // if later frames no longer find it.
  if (sawManager_) return state_;
  const bool inFlight =
      std::any_of(requests_.begin(), requests_.end(), [](const SimRouteRequest& r) { return !r.answeredAt; });
  return inFlight ? State::Requesting : State::Idle;
}

void SimNavigation::Sent(const SimMoment& now, const SimExchange& e) {
  const auto& config = ResourceManager::m_GameConfig;
  // The address is kept from the last time a configuration was there, so a request sent while
  // there is none can still be matched.
  if (config) routeServer_ = config->NavigationUrl;
  const bool cloud = EndsWith(e.Path(), kTransferPath) && e.Service() == "NAVI";
  // An empty address must not match, or a post with an empty URL would pass for a route request
  // before the configuration is known.
  const bool local = !cloud && e.method == "POST" && !routeServer_.empty() && e.url == routeServer_;
  if (!cloud && !local) return;
  seen_ = true;
  SimRouteRequest r;
  r.t = now.t;
  r.frame = now.frame;
  r.via = cloud ? "cloud" : "route server";
  // Stays null when the body cannot be read. The request is still recorded then, with both places
  // unreadable, so the counts hold.
  Json request;
  if (cloud) {
    if (const auto body = e.BodyJson(); body && body->is_object() && body->contains("payload"))
      request = (*body)["payload"];
  } else if (const auto text = FormDecode(e.body)) {
    request = platform::io::Json::TryParse(*text).value_or(Json());
  }
  r.from = Place(request, "from");
  r.to = Place(request, "to");
  requests_.push_back(std::move(r));
  // Pushed together with the request: Answered uses the position of an id here as the index into
  // requests_, so the two lists must grow in step.
  routeIds_.push_back(e.id);
  frameTraffic_.push_back({now.t, Noted::Kind::Request, 0});
}

void SimNavigation::ReadAnswer(const SimExchange& e, bool cloud, SimRouteRequest& r) {
  // Outcome and answer time are copied before the early returns, so a failed exchange gets them
  // too. FinalState and ObserveManager take a request without an answer time as still in flight.
  r.outcome = e.OutcomeText();
  r.answeredAt = e.answeredAt;
  if (e.outcome != platform::io::HttpOutcome::Success) return;
  // When the byte count differs from the length of the text held, the answer is not parsed and the
  // request stays unusable.
  if (e.answerBytes != e.answer.size()) {
    r.answer = "an answer too long to read here";
    return;
  }
  // Read as the system reads it: an answer it cannot read is no route, whatever its HTTP outcome.
  const SimJsonRead read = e.ReadAnswer();
  if (!read.value) {
    r.answer = "unreadable: " + read.unreadable;
    return;
  }
  const Json& answer = *read.value;
  if (!cloud) {
    r.answer = Describe(answer, r.usable);
    return;
  }
  if (!answer.is_object()) {
    r.answer = "not a transfer answer";
    return;
  }
  // An answer without a retCode passes this test and is judged by its payload.
  if (answer.contains("retCode") && AsText(answer["retCode"]) != "0") {
    r.answer = "transfer refused: retCode " + AsText(answer["retCode"]);
    return;
  }
  if (!answer.contains("payload") || !answer["payload"].is_object() ||
      !answer["payload"].contains("content") || !answer["payload"]["content"].is_array() ||
      answer["payload"]["content"].empty()) {
    r.answer = "no route in the transfer (no payload content)";
    return;
  }
  // Just the first content entry is read; further entries do not affect the description or the
  // usable flag.
  r.answer = Describe(answer["payload"]["content"][0], r.usable);
}

void SimNavigation::Answered(const SimMoment& /*now*/, const SimExchange& e) {
  const auto at = std::find(routeIds_.begin(), routeIds_.end(), e.id);
  // Exchanges that Sent did not take as route requests end here.
  if (at == routeIds_.end()) return;
  SimRouteRequest& r = requests_[static_cast<std::size_t>(at - routeIds_.begin())];
  ReadAnswer(e, r.via == "cloud", r);
}

void SimNavigation::HostMessage(const SimMoment& now, const standins::host::HostMessage& m) {
  if (m.method != "navigateMessage" && m.method != "navigationComplete" &&
      m.method != "navigationInterrupt" && m.method != "fireNavigationError")
    return;
  seen_ = true;
  SimNavigationMessage message{m.time, m.method, m.toString()};
  if (m.method == "fireNavigationError" && !m.args.empty()) {
    try {
      // The conversion comes before both pushes, so a code that throws leaves neither list with
      // half an entry.
      const int code = m.args[0].asInt();
      errors_.push_back({code, m.time, now.frame});
      frameMessages_.push_back({m.time, Noted::Kind::Error, code});
    } catch (const std::exception&) {
      // A code that is not an int stays in the messages only.
    }
  }
  if (m.method == "navigationInterrupt") frameMessages_.push_back({m.time, Noted::Kind::Interrupt, 0});
  if (m.method == "navigationComplete") frameMessages_.push_back({m.time, Noted::Kind::Complete, 0});
  if (m.method == "navigateMessage") {
    ++progressMessages_;
    // Of a run of progress messages the first and the latest are kept.
    if (messages_.size() >= 2 && messages_[messages_.size() - 1].method == "navigateMessage" &&
        messages_[messages_.size() - 2].method == "navigateMessage") {
      // With five progress messages in a row, the third, fourth and fifth each overwrite the
      // second slot. The first and the fifth remain, while the counter still says five.
      messages_.back() = std::move(message);
      return;
    }
  }
  messages_.push_back(std::move(message));
}

void SimNavigation::NoteCommand(const Command& command) {
  seen_ = true;
  // The index is the list's size before the push below, so it points at the command about to be
  // stored; swapping the two statements would send Gather past the end.
  frameCommands_.push_back(
      {command.t, command.start ? Noted::Kind::Start : Noted::Kind::End, static_cast<int>(commands_.size())});
  commands_.push_back(command);
}

// The order of the buffers decides which row an event joins, whatever order the callbacks ran in.
// Commands come first, so an error 12 sent in the frame that follows a start refuses that start
// and not an earlier one. State changes come last, after the routes. The buffers are emptied, so a
// second call adds nothing twice.
void SimNavigation::EndFrame() {
  for (auto* part : {&frameCommands_, &frameSeries_, &frameTraffic_, &frameMessages_, &frameDrawn_}) {
    noted_.insert(noted_.end(), part->begin(), part->end());
    part->clear();
  }
}

void SimNavigation::Frame(const SimMoment& now) {
  // The navigation commands the host delivered before this frame.
  const auto delivered = now.host.DeliveredCommands();
  // The index survives between frames, so a command is taken once; this relies on the host's list
  // keeping its earlier entries in place.
  for (; commandsSeen_ < delivered.size(); ++commandsSeen_) {
    const auto& d = delivered[commandsSeen_];
    if (!d.error.empty() || (d.method != "startNavigation" && d.method != "endNavigation")) continue;
    Command c;
    c.t = d.deliveredAt;
    c.start = d.method == "startNavigation";
    // A start with fewer than four arguments still opens a row, with no title or destination.
    if (c.start && d.args.size() >= 4) {
      try {
        c.destination =
            std::array<double, 3>{d.args[0].asDouble(), d.args[1].asDouble(), d.args[2].asDouble()};
        c.title = d.args[3].asText();
      } catch (const std::exception&) {
        // Arguments of another type than declared are refused by the host before delivery.
      }
    }
    NoteCommand(c);
  }
  // Runs after the commands, since NoteCommand sets the flag that lets the manager be looked for
  // in this same frame.
  ObserveManager(now);
  EndFrame();
}

void SimNavigation::ObserveManager(const SimMoment& now) {
  // Found, never made: the manager is the system's to create (on the first navigation).
  const bool look = seen_ || now.t + 1e-9 >= nextLook_;
  if (look && !seen_) nextLook_ = now.t + 1.0;
  const NavigationManager* manager = manager_.get(look);
  if (manager == nullptr) return;
  sawManager_ = true;
  if (manager->m_Series > series_) {
    // Several series opened within one frame make one event carrying their number: a count going
    // from 1 to 3 is noted as 2, which Gather adds to the row.
    frameSeries_.push_back({now.t, Noted::Kind::Series, static_cast<int>(manager->m_Series - series_)});
    series_ = manager->m_Series;
    seen_ = true;
  }
  const std::array<double, 2> offset = SimAlignment::SystemSiteOffset().offset;
  auto utm = [&offset](const platform::engine::Vector3& p) {
    const SimVec3 u = SimAlignment::SceneToUtm({p.x, p.y, p.z}, offset);
    return Point{u[0], u[1]};
  };
  const bool shown = manager->check_updating && manager->m_PosList && !manager->m_PosList->empty();
  if (shown) {
    std::vector<Point> points;
    for (const auto& p : *manager->m_PosList)
      points.push_back(utm(p));
    // A route the system laid out anew: other points, or the same ones shown again. (An answer the system
    // dropped, of a superseded series, draws nothing.)
    if (routes_.empty() || routes_.back().points != points || manager->m_ShownRoutes != shownRoutes_) {
      // The end marker is left open here and filled in below, perhaps in a later frame, once the
      // marker is active.
      routes_.push_back({now.t, std::move(points), std::nullopt});
      frameDrawn_.push_back({now.t, Noted::Kind::Route, 0});
    }
  }
  // Taken over after the comparison and in each observed frame. Without this, one rise of the
  // count would record the same route again after each following frame.
  shownRoutes_ = manager->m_ShownRoutes;
  // Overwrites the latest route's end while the marker is active, so the last position seen is
  // kept; an inactive marker leaves the earlier one.
  if (!routes_.empty() && manager->m_EndTargetObj && manager->m_EndTargetObj->activeInHierarchy())
    routes_.back().end = utm(manager->m_EndTargetObj->transform().position());

  State state = State::Idle;
  // The order of the tests matters: a route on show wins over a request in flight, so a re-plan
  // behind a visible route still reads as following. Stalled is what remains when navigation is on
  // but nothing is shown or awaited.
  if (NavigationManager::m_IsNavigating) {
    const bool inFlight = std::any_of(requests_.begin(), requests_.end(),
                                      [](const SimRouteRequest& r) { return !r.answeredAt; });
    if (shown)
      state = State::Following;
    else if (manager->m_IsGettingNavigationInfo || inFlight || manager->IsRetryWaiting() ||
             (manager->m_PosList && !manager->check_updating))
      state = State::Requesting;
    else
      state = State::Stalled;
  }
  if (state != state_) {
    frameDrawn_.push_back({now.t, Noted::Kind::State, static_cast<int>(state)});
    state_ = state;
  }
}

void SimNavigation::Finish(const SimMoment& /*now*/) {
  // Picks up requests, answers' messages and errors noted since the last Frame, which Gather would
  // otherwise miss.
  EndFrame();
  Gather();
}

void SimNavigation::Gather() {
  // The noted events are kept and the rows rebuilt from the start, so calling this again does not
  // double them.
  rows_.clear();
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t current = kNone;  // the navigation the events belong to
  std::size_t pending = kNone;  // a start not yet taken or refused
  State lastState = State::Idle;
  // Hands back an index and not a reference, because a later push may move the rows in memory.
  auto open = [&](double t, bool byCommand) {
    rows_.push_back({});
    rows_.back().t = t;
    rows_.back().byCommand = byCommand;
    return rows_.size() - 1;
  };
  auto apply = [&](const Noted& n) {
    using Kind = Noted::Kind;
    // Returns before the pending start is looked at, so a mere change of state does not count as
    // that start being taken up.
    if (n.kind == Kind::State) {
      lastState = static_cast<State>(n.value);
      return;
    }
    // A start refused at once, or ended before any request (the destination is near).
    const bool refusal = n.kind == Kind::Error && (n.value == 12 || n.value == 18 || n.value == 7);
    // The current navigation is left untouched. With navigation A active and a start B refused by
    // error 18, B's row closes as refused and later requests still go to A.
    if (pending != kNone && refusal) {
      rows_[pending].errors.push_back(n.value);
      rows_[pending].outcome = n.value == 12   ? "refused (error 12: the session was not tracking)"
                               : n.value == 18 ? "refused (error 18: a navigation was active)"
                                               : "ended by error 7 (the destination is within 6 m)";
      pending = kNone;
      return;
    }
    // The first event that is not a refusal takes up the pending start, which then replaces the
    // current navigation.
    if (pending != kNone) current = std::exchange(pending, kNone);
    // Navigation the host did not start (a panel of the app's own).
    if (current == kNone && (n.kind == Kind::Request || n.kind == Kind::Series || n.kind == Kind::Route))
      current = open(n.t, false);
    // With no navigation active, a late event goes to the last row: an error that arrives after
    // the host's end command is listed there without changing the outcome. If there are no rows at
    // all, the event is dropped.
    const std::size_t at = current != kNone ? current : (rows_.empty() ? kNone : rows_.size() - 1);
    if (at == kNone) return;
    SimNavigationRow& row = rows_[at];
    switch (n.kind) {
      case Kind::Request:
        ++row.routeRequests;
        break;
      case Kind::Series:
        row.series += n.value;
        break;
      case Kind::Route:
        ++row.routes;
        break;
      case Kind::Error:
        row.errors.push_back(n.value);
        // These four codes end the navigation; others are just listed and it goes on.
        if (current != kNone && (n.value == 5 || n.value == 6 || n.value == 7 || n.value == 19)) {
          row.outcome = "ended by error " + std::to_string(n.value);
          current = kNone;
        }
        break;
      case Kind::Interrupt:
        if (current != kNone) {
          row.outcome = "interrupted";
          current = kNone;
        }
        break;
      case Kind::Complete:
        // The navigation stays current after arriving, so what follows still counts on its row
        // until an end or a new start.
        if (current != kNone) row.outcome = "arrived";
        break;
      case Kind::Start:
      case Kind::End:
      case Kind::State:
        break;
    }
  };
  for (const Noted& n : noted_) {
    if (n.kind != Noted::Kind::Start && n.kind != Noted::Kind::End) {
      apply(n);
      continue;
    }
    // A new command while a start is still pending means that nothing showed the earlier start
    // being taken up or refused.
    if (pending != kNone) {
      rows_[pending].outcome = "not started";
      pending = kNone;
    }
    const Command& c = commands_[static_cast<std::size_t>(n.value)];
    if (c.start) {
      pending = open(c.t, true);
      rows_[pending].title = c.title;
      rows_[pending].destination = c.destination;
      continue;
    }
    // An outcome already set, such as "arrived", is kept when the host's end command follows it.
    if (current != kNone && rows_[current].outcome.empty())
      rows_[current].outcome = std::string("ended by the host (") + StateText(lastState) + ")";
    current = kNone;
  }
  // A navigation still open takes the closing state as its outcome. A start still pending has none
  // and becomes "not started" below.
  if (current != kNone && rows_[current].outcome.empty()) rows_[current].outcome = StateText(FinalState());
  for (auto& row : rows_)
    if (row.outcome.empty()) row.outcome = "not started";
  // The visit's outcome: its last navigation that was not refused.
  outcome_ = "not started";
  // Searches backwards for an outcome that does not begin with "refused": rows "arrived" and then
  // "refused (error 18: ...)" give "arrived". If all were refused, "not started" stands.
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
    if (it->outcome.rfind("refused", 0) != 0) {
      outcome_ = it->outcome;
      break;
    }
  if (rows_.empty() && seen_) outcome_ = StateText(FinalState());
}

Json SimNavigation::ToJson() const {
  if (!seen_) return nullptr;
  Json errors = Json::array();
  for (const auto& e : errors_)
    errors.push_back({{"code", e.code}, {"t", e.t}, {"frame", e.frame}});
  Json messages = Json::array();
  for (const auto& m : messages_)
    messages.push_back({{"t", m.t}, {"method", m.method}, {"text", m.text}});
  Json routes = Json::array();
  Json ends = Json::array();
  for (const auto& r : routes_) {
    Json points = Json::array();
    for (const auto& p : r.points)
      points.push_back({p[0], p[1]});
    routes.push_back(std::move(points));
    // One entry is added for each route, null where no marker was seen, so an index means the same
    // route in both lists.
    ends.push_back(r.end ? Json::array({(*r.end)[0], (*r.end)[1]}) : Json(nullptr));
  }
  Json rows = Json::array();
  int replans = 0;
  for (const auto& row : rows_) {
    // The first series is the start itself, so 3 series are 2 re-plans; the floor keeps a row
    // without a series at 0 instead of -1.
    replans += std::max(0, row.series - 1);
    rows.push_back({{"t", row.t},
                    {"title", row.title},
                    {"destination", PlaceJson(row.destination)},
                    {"byCommand", row.byCommand},
                    {"outcome", row.outcome},
                    {"routeRequests", row.routeRequests},
                    {"replans", std::max(0, row.series - 1)},
                    {"routes", row.routes},
                    {"errors", row.errors}});
  }
  Json requests = Json::array();
  for (const auto& r : requests_)
    requests.push_back({{"t", r.t},
                        {"frame", r.frame},
                        {"via", r.via},
                        {"from", PlaceJson(r.from)},
                        {"to", PlaceJson(r.to)},
                        {"outcome", r.outcome},
                        {"answer", r.answer},
                        {"answeredAt", r.answeredAt ? Json(*r.answeredAt) : Json(nullptr)}});
  return Json{{"outcome", outcome_},
              {"routeRequests", requests_.size()},
              {"replans", replans},
              {"errors", std::move(errors)},
              {"progressMessages", progressMessages_},
              {"messages", std::move(messages)},
              {"routes", std::move(routes)},
              {"routeEnds", std::move(ends)},
              {"navigations", std::move(rows)},
              {"requests", std::move(requests)}};
}

std::string SimNavigation::Text() const {
  if (!seen_) return "";
  // Summed with the same floor as in ToJson, so both reports give the same total.
  int replans = 0;
  for (const auto& row : rows_)
    replans += std::max(0, row.series - 1);
  std::string errors;
  for (const auto& e : errors_)
    errors += fmt::format("{}{} at {:.3f} s", errors.empty() ? "" : ", ", e.code, e.t);
  std::string out = fmt::format(
      "navigation     {}; {} route request{}, {} re-plan{}; errors {}; {} progress message{}\n", outcome_,
      requests_.size(), requests_.size() == 1 ? "" : "s", replans, replans == 1 ? "" : "s",
      errors.empty() ? "none" : errors, progressMessages_, progressMessages_ == 1 ? "" : "s");
  for (const auto& row : rows_)
    out +=
        fmt::format("  navigation   {:.3f} s {}{}: {}; {} route request{}, {} re-plan{}, {} route{} drawn\n",
                    row.t, row.byCommand ? "\"" + row.title + "\"" : std::string("(not by a host command)"),
                    row.destination ? " to " + PlaceText(row.destination) : std::string(), row.outcome,
                    row.routeRequests, row.routeRequests == 1 ? "" : "s", std::max(0, row.series - 1),
                    row.series - 1 == 1 ? "" : "s", row.routes, row.routes == 1 ? "" : "s");
  // The answer is left out when empty, as for a request in flight or one whose exchange failed;
  // the outcome then stands alone.
  for (const auto& r : requests_)
    out += fmt::format("  route request {:.3f} s via {} from {} to {}: {}{}\n", r.t, r.via, PlaceText(r.from),
                       PlaceText(r.to), r.outcome, r.answer.empty() ? "" : ", " + r.answer);
  for (const auto& m : messages_)
    out += fmt::format("  navigation   {}\n", m.text);
  return out;
}

}  // namespace vessa::app
