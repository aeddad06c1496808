// The visit vessa-sim plays: one scenario file in the shared format (site, host, engine, expect; see
// standins/README.md) read once, handed whole to the host and tracking-engine stand-ins, plus the keys only
// the main job reads:
//   "sim":    {"duration": 40}          scenario seconds to run (default 30)
//   "expect": {"ready": {"before": 20}} the session reaches Ready at or before t = 20 s
//             (the host-message expectations of "expect" are checked by the host stand-in)
// Main thread.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vessa::app {

class SimScenario {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr double kDefaultDuration = 30.0;  // scenario seconds

  // Throws std::runtime_error naming the file or the key of a malformed value.
  static SimScenario Load(const std::string& path);
  static SimScenario FromText(const std::string& text, const std::string& origin = "scenario");

  std::string origin;                  // the file it came from (for messages)
  std::string text;                    // the whole file, as the stand-ins read it
  Json document;                       // the same, parsed
  std::string siteName;                // site.name ("" when none)
  double duration = kDefaultDuration;  // scenario seconds
  std::optional<double> readyBefore;   // expect.ready.before (scenario seconds)
  bool hasEngine = false;    // an "engine" section (without one the engine stand-in keeps its built-in walk)
  int hostExpectations = 0;  // entries of expect.hostMessages
};

}  // namespace vessa::app
