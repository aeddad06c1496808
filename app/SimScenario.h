// The visit vessa-sim plays: one scenario file in the shared format (site, host, engine, expect; see
// standins/README.md) read once, handed whole to the host and tracking-engine stand-ins, plus the keys only
// the main job reads. The file is checked against the key table of all its readers (Keys()) before any of
// them reads it: a key no reader lists is refused, so a misspelt section or expectation cannot read as a
// visit that passed. The main job's own keys:
//   "sim":    {"duration": 40}          scenario seconds to run (default 30, at most kMaxDuration)
//             {"screen": {"width": 360, "height": 640}}  the phone's display in pixels (default: the
//             engine's own); the camera image is drawn at this size on the CPU every frame
//             {"lifecycle": [{"pause": {"from": 6, "to": 9, "frames": "stopped"}}, {"quit": {"t": 20}}]}
//             what the host does to the app: sends it to the background from `from` to `to` ("frames":
//             "stopped", the default, as a phone stops the app's frames; "running": frames go on), and
//             quits it at `t`
//   "expect": {"ready": {"before": 20}} the session reaches Ready at or before t = 20 s
//             {"tracking": {"before": 30}} the session reaches Tracking at or before t = 30 s
//             {"quit": {"before": 5}}   the app quits by itself at or before t = 5 s (without it, an app
//             that quits by itself fails the visit)
//   "cloud":  {"positioning": {"positionNoiseMetres": 0.2, "yawNoiseDeg": 0.5, "seed": 7, "confidence": 0.9,
//              "latencySeconds": 0, "refuse": {"count": 3, "information": "no match", "status": "failed"},
//              "malform": {"count": 1, "text": "garbage"}}}  how the embedded positioning stand-in answers:
//              the first `malform.count` answers are that text, the `refuse.count` after them refusals
//             {"navigation": {"answers": [{"result": "2"}, {"path": "empty"}, {"path": "minusOne"},
//              {"path": "missing"}, {"malformed": "text"}, {"failure": "http", "status": 503},
//              {"failure": "network"}, {"route": true, "delaySeconds": 2}]}}  how the route stand-in
//              answers the route requests, one entry a request in order, then the walks of its graph
//             (the host-message expectations of "expect" are checked by the host stand-in)
// Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimActivity.h"
#include "platform/io/JsonShape.h"

namespace vessa::app {

// How the embedded positioning stand-in answers (see standins/cloud/positioning).
struct SimPositioning {
  double positionNoiseMetres = 0.0;  // standard deviation per axis
  double yawNoiseDeg = 0.0;          // standard deviation of a turn about the vertical
  std::uint32_t seed = 1;
  double latencySeconds = 0.0;  // real seconds before each answer
  double confidence = 0.9;
  int malformCount = 0;  // the first answers given as `malformText` instead of an answer
  std::string malformText = "not a positioning answer";
  int refuseCount = 0;  // the answers after those refused with `refuseStatus` and `refuseInformation`
  std::string refuseInformation = "no match";
  std::string refuseStatus = "failed";
};

// One scripted answer of the route stand-in (see standins/cloud/route), for one route request.
struct SimRouteAnswer {
  // Route: the walk of the graph; Result: "result" `result` ("1" to "4"), an empty path; EmptyPath:
  // result "0" and no point; MinusOne: every point (-1, -1, -1); NoPath: no "path" at all; Malformed: the
  // answer is `text`; HttpFailure: the request fails with HTTP `status`; NetworkFailure: the connection is
  // dropped without an answer.
  enum class Kind { Route, Result, EmptyPath, MinusOne, NoPath, Malformed, HttpFailure, NetworkFailure };
  Kind kind = Kind::Route;
  std::string result;
  std::string text;
  int status = 500;
  double delaySeconds = 0;  // real seconds before the answer
};

// The host sends the app to the background from `from` to `to` (scenario seconds).
struct SimPause {
  double from = 0;
  double to = 0;
  bool framesRun = false;  // the app's frames go on while it is paused (a phone stops them)
};

class SimScenario {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr double kDefaultDuration = 30.0;  // scenario seconds
  // The longest visit (scenario seconds, one hour): a longer one is refused rather than run for days.
  static constexpr double kMaxDuration = 3600.0;

  // Throws std::runtime_error naming the file and the key of a malformed value (a folder, a file that is not
  // JSON: named as such).
  static SimScenario Load(const std::string& path);
  static SimScenario FromText(const std::string& text, const std::string& origin = "scenario");

  // The keys of a whole scenario file: every reader's (vessa-sim's own, the host's, the tracking engine's),
  // with their types and ranges.
  static const platform::io::JsonShape& Keys();
  // Scenario seconds: 0 or more, at most the longest visit.
  static platform::io::JsonShape Seconds();
  // The refusal of a time beyond the longest visit.
  static std::string TooLong();

  std::string origin;                  // the file it came from (for messages)
  std::string text;                    // the whole file, as the stand-ins read it
  Json document;                       // the same, parsed
  std::string siteName;                // site.name ("" when none)
  int utcOffsetMinutes = 0;            // site.utcOffsetMinutes: the phone's zone (local minus UTC)
  double duration = kDefaultDuration;  // scenario seconds
  std::optional<int> screenWidth;      // sim.screen (pixels)
  std::optional<int> screenHeight;
  std::optional<double> readyBefore;         // expect.ready.before (scenario seconds)
  std::optional<double> trackingBefore;      // expect.tracking.before (scenario seconds)
  std::optional<double> quitBefore;          // expect.quit.before: the app quits by itself by then
  std::vector<SimPause> pauses;              // sim.lifecycle pauses, by time, none overlapping
  std::optional<double> quitAt;              // sim.lifecycle quit: the host quits the app then
  SimPositioning positioning;                // cloud.positioning
  std::vector<SimRouteAnswer> routeAnswers;  // cloud.navigation.answers
  SimActivityScript activity;                // cloud.business.activity and expect.activity
  bool hasEngine = false;    // an "engine" section (without one the engine stand-in keeps its built-in walk)
  int hostExpectations = 0;  // entries of expect.hostMessages
};

}  // namespace vessa::app
