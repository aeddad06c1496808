// What vessa-sim sees of on-device recognition during a visit, after each frame: when the orchestrator
// entered and left a recognition region (and which), the files that appeared in the recognition folder, and
// the recognisers' state over time (inside a region or not, the motion gate, the 2D/3D switch's mode and the
// two recogniser switches), one entry per change. The scenario's "expect" section may ask for it:
//   "recognition": {"region": "hall_west",        a region that must be entered
//                   "enteredBefore": 25,          ... by then (scenario seconds, optional)
//                   "left": true,                 ... and left again (optional)
//                   "downloads": ["a.model"],     files that must be in the recognition folder at the end
//                   "gateFails": 1}               times at least the motion gate must switch to fail
//                   (optional)
//
// Main thread (reads the system's recognition state between frames).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vessa::app {

class SimRecognition {
 public:
  using Json = nlohmann::ordered_json;

  // Reads "expect.recognition" (none: nothing expected). Throws std::runtime_error naming `origin` and the
  // key of a malformed value.
  static SimRecognition Read(const Json& scenarioDocument, const std::string& origin);

  // Notes what changed since the last frame; `t` is the scenario time of the frame.
  void AfterFrame(double t);

  // Null when no recognition orchestrator appeared during the visit.
  Json ToJson() const;
  // Summary lines ("" when no orchestrator appeared).
  std::string Text() const;
  // One text per expectation that does not hold.
  std::vector<std::string> Check() const;

 private:
  struct Visit {
    std::string region;
    double entered = 0;
    std::optional<double> left;
  };
  struct Download {
    std::string file;
    double t = 0;
  };
  struct State {
    bool inside = false;
    int gate = 0;  // 0 pass, 1 fail, -1 not asked yet
    int mode = 1;  // the switch's mode: 1 2D, 2 3D
    bool recon2D = false;
    bool recon3D = false;
    bool operator==(const State&) const = default;
  };
  struct Change {
    double t = 0;
    State state;
  };

  // Expectations.
  std::optional<std::string> region_;
  std::optional<double> enteredBefore_;
  bool left_ = false;
  std::vector<std::string> downloadsExpected_;
  std::optional<int> gateFails_;

  // Observed.
  bool seen_ = false;  // an orchestrator existed
  std::vector<Visit> visits_;
  std::vector<Download> downloads_;
  std::vector<Change> changes_;
  std::string folder_;
};

}  // namespace vessa::app
