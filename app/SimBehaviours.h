// What the content's behaviours did during a visit, for vessa-sim's summary: after each frame it looks at
// the reveals (state and when each was reached), the double-hour clocks (the period shown, the local time
// they read, each fade-out and fade-in with its span, and the alpha the period shown is drawn with), the
// fireworks (each show with its span), the near and far switches (each time the near model showed) and the
// viewer-facing labels (whether and when a face was found, and the label's place). Times are scenario
// seconds.
//
// Main thread (AfterFrame after each frame).
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimObserver.h"

namespace platform::engine {
class Engine;
}

namespace vessa::app {

// A span of scenario time; `to` empty while it lasts.
struct SimSpan {
  double from = 0;
  std::optional<double> to;
};

struct SimRevealRecord {
  std::string name, type;
  std::string state;                                    // "waiting", "revealed", "growing", "done"
  std::vector<std::pair<std::string, double>> reached;  // each state and when it was first seen
};

struct SimClockRecord {
  std::string name;
  int period = -1;        // child shown (-1: none)
  std::string localTime;  // "hh:mm:ss" as it last read it (hour 0 counts as 24)
  std::vector<SimSpan> fadeOuts, fadeIns;
  std::optional<float> alpha;  // the alpha the period shown is drawn with (none: nothing shown or drawn)
  std::vector<std::pair<int, double>> periods;  // each period shown and when it began
};

struct SimSwitchRecord {
  std::string name;
  bool on = false;  // fireworks: running; near/far: the near model shown
  std::vector<SimSpan> spans;
};

struct SimLabelRecord {
  std::string name;
  std::optional<double> found;     // first scenario time a face was hit
  std::array<double, 3> target{};  // the label's place (scene metres)
  std::array<double, 3> normal{};  // the normal of the face hit
};

class SimBehaviours : public SimObserver {
 public:
  using Json = nlohmann::ordered_json;

  void AfterFrame(platform::engine::Engine& engine, double t);
  // Closes the spans still open at the end (scenario time `t`).
  void Finish(double t);

  // SimObserver.
  std::string Key() const override { return "behaviours"; }
  void Frame(const SimMoment& now) override { AfterFrame(now.engine, now.t); }
  void Finish(const SimMoment& now) override { Finish(now.t); }
  std::string Text() const override;

  const std::vector<SimRevealRecord>& reveals() const { return reveals_; }
  const std::vector<SimClockRecord>& clocks() const { return clocks_; }
  const std::vector<SimSwitchRecord>& fireworks() const { return fireworks_; }
  const std::vector<SimSwitchRecord>& nearFar() const { return nearFar_; }
  const std::vector<SimLabelRecord>& labels() const { return labels_; }

  // {"reveals": [...], "clocks": [...], "fireworks": [...], "nearFar": [...], "labels": [...]}
  Json ToJson() const override;
  // The summary's lines, one a behaviour ("" when the content has none).
  void Print(std::ostream& out) const;

 private:
  template <class R>
  static R& Entry(std::vector<R>& list, const std::string& name);
  static void Switch(SimSwitchRecord& record, bool on, double t);

  std::vector<SimRevealRecord> reveals_;
  std::vector<SimClockRecord> clocks_;
  std::vector<SimSwitchRecord> fireworks_;
  std::vector<SimSwitchRecord> nearFar_;
  std::vector<SimLabelRecord> labels_;
};

}  // namespace vessa::app
