// What the visit's walking navigation did, for vessa-sim's summary and drawing, from the system's side: the
// route requests it sent (the "NAVI" signed transfers of cloud mode, the posts to its configured route server
// in local mode) with what each asked and the answer it took, the routes it drew (the points of the route it
// laid out and its end marker as placed, in UTM metres through the site offset: east = offset x - scene x,
// north = offset y - scene z), the request series it opened (one a start, one a re-plan), and the navigation
// messages it sent the host (errors, progress, the ends). Whoever answered — the route stand-in or an
// outside service — the summary shows what the system asked, was told and did.
//
// Each navigation of the visit gets its own row: a row opens with each "startNavigation" the host delivered
// (or with navigation activity no command explains), takes the requests, routes, errors and ends that
// follow it, and ends as "refused (error 12: ...)", "refused (error 18: ...)", "ended by error N",
// "interrupted", "arrived", "ended by the host" (with the state it was in), or, still active at the end of
// the visit, "following the route", "waiting for a route" (a request in flight or a retry waiting out its
// pause) or "stalled: no usable route". A route counts as drawn when the system laid it out.
//
// Main thread (an observer, see SimObserver.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/SimFound.h"
#include "app/SimObserver.h"

class NavigationManager;

namespace vessa::app {

// One route request the system sent.
struct SimRouteRequest {
  double t = 0;  // scenario seconds of the frame it was sent in
  std::int64_t frame = 0;
  std::string via;                                // "cloud" (the "NAVI" transfer) or "route server"
  std::optional<std::array<double, 3>> from, to;  // UTM metres, as asked (none: not readable)
  std::string outcome = "in flight";              // the exchange's outcome (SimExchange::OutcomeText)
  std::string answer;  // what the answer said ("a route of 7 points", "result \"2\"", ...)
  std::optional<double> answeredAt;
  bool usable = false;  // the answer held at least one usable route point
};

// One route the system drew.
struct SimDrawnRoute {
  double t = 0;                               // scenario seconds of the frame after which it showed
  std::vector<std::array<double, 2>> points;  // UTM east, north, in walking order
  std::optional<std::array<double, 2>> end;   // the end marker as placed (none: never shown)
};

// One navigation of the visit.
struct SimNavigationRow {
  double t = 0;                                      // scenario seconds the host delivered its start
  std::string title;                                 // the destination's name
  std::optional<std::array<double, 3>> destination;  // UTM metres
  bool byCommand = true;                             // false: activity no host command explains
  std::string outcome;
  int routeRequests = 0;
  int series = 0;  // request series opened (the first a start, the others re-plans)
  int routes = 0;  // routes drawn
  std::vector<int> errors;
};

// A navigation message the host received, as its timeline line writes it.
struct SimNavigationMessage {
  double t = 0;
  std::string method;
  std::string text;
};

// A navigation error code the host received.
struct SimNavigationError {
  int code = 0;
  double t = 0;
  std::int64_t frame = 0;
};

class SimNavigation : public SimObserver {
 public:
  std::string Key() const override { return "navigation"; }
  void Frame(const SimMoment& now) override;
  void HostMessage(const SimMoment& now, const standins::host::HostMessage& message) override;
  void Sent(const SimMoment& now, const SimExchange& exchange) override;
  void Answered(const SimMoment& now, const SimExchange& exchange) override;
  void Finish(const SimMoment& now) override;
  // Null when the visit asked for no route, started none and the host heard nothing of navigation.
  Json ToJson() const override;
  std::string Text() const override;

  // Gathered by Finish: the rows, the overall outcome (of the last navigation not refused).
  const std::vector<SimNavigationRow>& rows() const { return rows_; }
  const std::string& outcome() const { return outcome_; }
  const std::vector<SimRouteRequest>& requests() const { return requests_; }
  const std::vector<SimDrawnRoute>& routes() const { return routes_; }
  const std::vector<SimNavigationError>& errors() const { return errors_; }

  // A navigation command the host delivered, which cuts the rows (Frame takes them from the host; exposed
  // for tests that play a navigation without a host).
  struct Command {
    double t = 0;       // scenario seconds the host delivered it
    bool start = true;  // startNavigation; false: endNavigation
    std::string title;
    std::optional<std::array<double, 3>> destination;
  };
  // What the frames brought, in the order the system met it within a frame: the commands delivered before
  // it, the request series it opened, the requests it sent and answers it took, the messages it sent, the
  // route it drew (Frame does this after each frame; exposed for tests).
  void NoteCommand(const Command& command);
  void EndFrame();
  // Cuts the rows from what was noted (Finish does this).
  void Gather();

 private:
  enum class State { Idle, Requesting, Following, Stalled };
  static const char* StateText(State state);
  // The state at the end: as the last frame found the manager; without one, waiting while a request is in
  // flight.
  State FinalState() const;
  // The navigation manager after a frame: the series it opened, the route it shows, its state.
  void ObserveManager(const SimMoment& now);
  // Reads one answer of a route request into `request`.
  static void ReadAnswer(const SimExchange& exchange, bool cloud, SimRouteRequest& request);

  struct Noted {
    double t = 0;
    enum class Kind {
      Start,
      End,
      Request,
      Series,
      Route,
      Error,
      Interrupt,
      Complete,
      State
    } kind = Kind::Request;
    int value = 0;  // error code, series count, state, command index
  };

  std::string routeServer_;              // the system's configured route server, as last seen
  std::vector<std::uint64_t> routeIds_;  // exchange ids of the route requests, aligned with requests_
  std::vector<SimRouteRequest> requests_;
  std::vector<SimDrawnRoute> routes_;
  std::vector<SimNavigationError> errors_;
  std::vector<SimNavigationMessage> messages_;
  int progressMessages_ = 0;
  std::vector<Noted> noted_;
  // Of the frame now being observed: its commands (delivered before it), series, requests and messages.
  std::vector<Noted> frameCommands_, frameSeries_, frameTraffic_, frameMessages_, frameDrawn_;
  std::vector<Command> commands_;
  std::size_t commandsSeen_ = 0;
  std::uint64_t shownRoutes_ = 0;  // the manager's count of routes laid out, as last seen
  bool seen_ = false;              // anything of navigation happened
  std::uint64_t series_ = 0;
  State state_ = State::Idle;
  bool sawManager_ = false;  // the navigation manager was there after some frame
  std::vector<SimNavigationRow> rows_;
  std::string outcome_;
  // The manager, looked for once a second until there is navigation to watch.
  SimFound<NavigationManager> manager_;
  double nextLook_ = 0;
};

}  // namespace vessa::app
