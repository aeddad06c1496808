// The visit vessa-sim plays: one scenario file in the shared format (site, host, engine, expect; see
// standins/README.md) read once, handed whole to the host and tracking-engine stand-ins, plus the keys only
// the main job reads:
//   "sim":    {"duration": 40}          scenario seconds to run (default 30)
//             {"screen": {"width": 360, "height": 640}}  the phone's display in pixels (default: the
//             engine's own); the camera image is drawn at this size on the CPU every frame
//   "expect": {"ready": {"before": 20}} the session reaches Ready at or before t = 20 s
//             {"tracking": {"before": 30}} the session reaches Tracking at or before t = 30 s
//   "cloud":  {"positioning": {"positionNoiseMetres": 0.2, "yawNoiseDeg": 0.5, "seed": 7, "confidence": 0.9,
//              "latencySeconds": 0}}  how the embedded positioning stand-in answers
//             (the host-message expectations of "expect" are checked by the host stand-in)
// Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vessa::app {

// How the embedded positioning stand-in answers (see standins/cloud/positioning).
struct SimPositioning {
  double positionNoiseMetres = 0.0;  // standard deviation per axis
  double yawNoiseDeg = 0.0;          // standard deviation of a turn about the vertical
  std::uint32_t seed = 1;
  double latencySeconds = 0.0;  // real seconds before each answer
  double confidence = 0.9;
};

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
  std::optional<int> screenWidth;      // sim.screen (pixels)
  std::optional<int> screenHeight;
  std::optional<double> readyBefore;     // expect.ready.before (scenario seconds)
  std::optional<double> trackingBefore;  // expect.tracking.before (scenario seconds)
  SimPositioning positioning;            // cloud.positioning
  bool hasEngine = false;    // an "engine" section (without one the engine stand-in keeps its built-in walk)
  int hostExpectations = 0;  // entries of expect.hostMessages
};

}  // namespace vessa::app
