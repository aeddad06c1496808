// What vessa-sim sees of on-device recognition during a visit, after each frame: when the orchestrator
// entered and left a recognition region (and which), the files that appeared in the recognition folder, and
// the recognisers' state over time (inside a region or not, the motion gate, the 2D/3D switch's mode and the
// two recogniser switches), one entry per change. The scenario's "expect" section may ask for it:
//   "recognition": {"region": "hall_west",        a region that must be entered
//                   "enteredBefore": 25,          ... by then (scenario seconds, optional)
//                   "left": true,                 ... and left again (optional)
//                   "downloads": ["a.model"],     files that must be in the recognition folder at the end
//                   "gateFails": 1,               times at least the motion gate must switch to fail
//                   (optional)
//                   "detected2D": [3],            2D classes the detector must find (optional)
//                   "recognised3D": [0],          3D ids that must be recognised (optional)
//                   "effectWithin": 1.0,          metres: each recognised id's effect must first appear
//                   within
//                                                 this of its object's ground truth (optional)
//                   "reset": true}                at the end no effect is shown and no 3D id is held
//                   (optional)
// It also reports the 2D detections (frames with a box, the classes found, the most boxes of a frame), each
// recognition of a 3D id (from when the switch held it until it let go; an id recognised again is listed
// again), each effect's position against the ground truth of its object (the scenario's engine
// recognisables, compared in UTM through the engine's SLAM origin), and how long coupling was held back by 3D
// recognition, the coupling timer requests skipped meanwhile and the coupling records the engine took.
//
// Main thread (reads the system's recognition state between frames).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimFound.h"
#include "app/SimObserver.h"

class DetectManager;
namespace Virelia::Trevane {
class TrevaneCoupling;
}

namespace vessa::app {

class SimRecognition : public SimObserver {
 public:
  using Json = nlohmann::ordered_json;

  // Reads "expect.recognition" (none: nothing expected). Throws std::runtime_error naming `origin` and the
  // key of a malformed value.
  static SimRecognition Read(const Json& scenarioDocument, const std::string& origin);

  // Notes what changed since the last frame; `t` is the scenario time of the frame.
  void AfterFrame(double t);

  // SimObserver.
  std::string Key() const override { return "recognition"; }
  void Frame(const SimMoment& now) override { AfterFrame(now.t); }

  // Null when no recognition orchestrator appeared during the visit.
  Json ToJson() const override;
  // Summary lines ("" when no orchestrator appeared).
  std::string Text() const override;
  // The conditions of "expect.recognition": the region entered, each key given, each file, class and id.
  int Expectations() const override;
  // One text per condition that does not hold, named by its key.
  std::vector<std::string> Check() const override;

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
  // A recognisable object of the scenario (ground truth).
  struct Truth {
    std::string name;
    int index3D = 1;
    std::array<double, 3> position{};  // UTM
  };
  // An effect as first and last seen shown.
  struct Effect {
    int id = -1;
    double firstT = 0;
    std::array<double, 3> first{};  // UTM through the SLAM origin
    std::array<double, 3> last{};
    std::optional<double> firstError;  // metres from the truth of its object, none without one
    double lastT = 0;
  };
  void AfterFrameRecognition(double t);

  // Expectations.
  std::optional<std::string> region_;
  std::optional<double> enteredBefore_;
  bool left_ = false;
  std::vector<std::string> downloadsExpected_;
  std::optional<int> gateFails_;
  std::vector<int> detected2DExpected_;
  std::vector<int> recognised3DExpected_;
  std::optional<double> effectWithin_;
  bool resetExpected_ = false;
  std::vector<Truth> truths_;

  // Observed.
  bool seen_ = false;  // an orchestrator existed
  std::vector<Visit> visits_;
  std::vector<Download> downloads_;
  std::vector<Change> changes_;
  std::string folder_;
  int framesWithBoxes_ = 0;
  int mostBoxes_ = 0;
  std::optional<double> firstBoxT_;
  std::vector<int> classes2D_;
  // Each recognition of a 3D id: from when the switch held it until it let go (none: still held at the end).
  // An id recognised again after a reset gets a new entry.
  struct Recognised {
    int id = -1;
    double from = 0;
    std::optional<double> to;
  };
  std::vector<Recognised> recognised3D_;
  std::vector<Effect> effects_;
  bool endHolds3D_ = false;  // at the last frame a 3D id was held
  int endEffects_ = 0;       // effects shown at the last frame
  double lastT_ = 0;
  bool held_ = false;
  double heldSince_ = 0;
  double heldSeconds_ = 0;
  int heldSpans_ = 0;
  std::int64_t couplingsSeen_ = 0;
  bool dueWhileHeld_ = false;
  int requestsSkipped_ = 0;  // coupling timer requests that fell due while held back
  int recordsWhileHeld_ = 0;
  int recordsOutside_ = 0;
  SimFound<DetectManager> detector_;
  SimFound<Virelia::Trevane::TrevaneCoupling> coupling_;
};

}  // namespace vessa::app
