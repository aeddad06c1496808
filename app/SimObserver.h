// The one interface of vessa-sim's observers. An observer watches one part of a visit (the navigation, the
// content, the campaign, ...): the runner shows it, at fixed points of each frame, what the system did —
// the scene after the frame, the host messages the system sent, the HTTP it exchanged with its peers — and
// at the end takes its part of the summary: a JSON section under its key and the section's summary lines.
// An observer reports what the system sent, received and drew, never what a stand-in would answer, so a
// visit against an outside service reports as truly as one against the embedded stand-ins.
//
// A new observer is one class deriving from SimObserver and one line in SimObservers.cpp.
//
// Main thread. The calls come in this order: Begin once the app's world is up (before the first frame);
// per frame (and per stopped frame of a pause, without Frame) the exchanges the system sent and answers it
// took during it, the host messages taken after it, then Frame; Finish once the visit has ended, after the
// app's quit frame (its scene is still there); then Check, ToJson and Text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimTraffic.h"

namespace platform::engine {
class Engine;
}
namespace standins::host {
class HostApp;
struct HostMessage;
}  // namespace standins::host

namespace vessa::app {

class SimScenario;

// Where the visit is when an observer is called.
struct SimMoment {
  platform::engine::Engine& engine;
  const standins::host::HostApp& host;
  double t = 0;            // scenario seconds (the engine's clock plus the time the app's frames stood still)
  std::int64_t frame = 0;  // the engine's frame count (the frame just run)
  const std::filesystem::path& dataDir;  // the app's data folder
};

class SimObserver {
 public:
  using Json = nlohmann::ordered_json;
  virtual ~SimObserver() = default;

  // The section's key in summary.json ("navigation", "content", ...).
  virtual std::string Key() const = 0;

  // The app's world is up: its class-wide state is fresh, the engine and the host run. Hooks into the
  // system's relays go in here, not in the constructor, which runs before the app's state is reset.
  virtual void Begin(const SimMoment& /*now*/) {}
  // After each frame the app ran.
  virtual void Frame(const SimMoment& /*now*/) {}
  // A host message the system sent, as the host took it.
  virtual void HostMessage(const SimMoment& /*now*/, const standins::host::HostMessage& /*message*/) {}
  // A request the system sent during the frame, and (in a later frame) the outcome it took.
  virtual void Sent(const SimMoment& /*now*/, const SimExchange& /*exchange*/) {}
  virtual void Answered(const SimMoment& /*now*/, const SimExchange& /*exchange*/) {}
  // The end of the visit: after the quit frame, with the scene still there.
  virtual void Finish(const SimMoment& /*now*/) {}

  // A fault of the scenario found while playing it ("visit.json: sim.taps[2].ui: ..."); the visit stops
  // and exits with status 2, as for a scenario that cannot be read. "" when none.
  virtual std::string ScenarioError() const { return ""; }
  // How many expectations of the scenario it checks; Check() gives at most one failure each.
  virtual int Expectations() const { return 0; }
  // The scenario's expectations on what it watched that do not hold, one text each, named by its key
  // ("expect.activity.steps: ...").
  virtual std::vector<std::string> Check() const { return {}; }
  // The section: null when there is nothing to report.
  virtual Json ToJson() const = 0;
  // The section's summary lines ("" when there is nothing to say).
  virtual std::string Text() const = 0;
};

}  // namespace vessa::app
