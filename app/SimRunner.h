// SimRunner: the body of vessa-sim. Brings up the outside world of the AR view — the cloud stand-ins (or an
// outside business service), the tracking-engine stand-in given the visit's "engine" section, the host app
// stand-in on the visit's clock — registers the app's scenes and loads the start scene, reports the app's
// first return to the foreground once the AR scene is there, and runs frames until the visit's duration is
// played (as fast as it can, or on real time) or the app quits. As fast as it can, it waits between frames
// for the work the frame started off the main thread (HTTP requests, worker jobs, the tracking engine's
// notify events), so a run plays the same on any machine, frame for frame. It plays the host's side of the
// app's lifecycle as the scenario scripts it: pauses (with the app's frames stopped, as a phone stops them,
// while the host and the cloud go on; or with frames running) and a quit. After each frame it measures the
// virtual-world camera against the tracking engine's ground truth, the engine's drift and the coupling
// records the engine accepted, and notes the session status and the localisation requests the system sent.
// Its observers (SimObservers) watch the rest — the navigation, the content, the campaign, ... — each from
// what the system sent, received and drew. Along the way it prints each host message as a timeline line and
// a progress line; at the end it delivers the app's quit, prints the summary, writes it as JSON to --out and
// answers the exit status: 0 when the visit's expectations hold, 1 when one does not (an app that quits by
// itself without the scenario expecting it, a visit whose AR scene or session manager never came, count as
// such), 2 when the run cannot start (a scenario that cannot be read, an --out that cannot be written) or
// the scenario turns out not to be playable (a tap on a UI element the app does not have).
//
// Main thread. Only one runner at a time (the host stand-in and the engine stand-in are process-wide).
#pragma once

#include <iosfwd>
#include <string>

#include "app/SimCommandLine.h"
#include "app/SimReport.h"

namespace vessa::app {

class SimRunner {
 public:
  explicit SimRunner(SimOptions options) : options_(std::move(options)) {}

  // Runs the visit; answers the process exit status. `interactive`: `out` is a terminal. Why a run cannot
  // start or go on is written to `errors` (the same stream as the rest without it).
  int Run(std::ostream& out, bool interactive, std::ostream& errors);
  int Run(std::ostream& out, bool interactive = false) { return Run(out, interactive, out); }
  // The summary of the last Run (also when it failed to start: exitStatus 2).
  const SimSummary& summary() const { return summary_; }

 private:
  // What one Run holds from start-up to teardown (the engine, the host and the cloud stand-ins, the
  // scenario's progress, the measurements), destroyed in the reverse order it was made.
  struct Visit;

  // The steps of Run, in the order it takes them.
  // Start-up: the scenario, where the summary goes, the data folder, the app's class-wide state, the
  // tracking-engine stand-in, the cloud, the engine, the host app, the app's scenes. False when the run
  // cannot start (the reason noted, exitStatus 2).
  bool StartUp(Visit& visit);
  bool ReadScenario(Visit& visit);
  bool PrepareFolders(Visit& visit);
  bool BringUpWorld(Visit& visit);
  bool CannotStart(Visit& visit, const std::string& why);
  // The frame loop: the scripted events due, then a frame, until the visit's duration is played, the app
  // asks to quit or the host threads do not settle.
  void PlayFrames(Visit& visit);
  // The host's side of the lifecycle as the scenario scripts it (quit, pauses with frames stopped or
  // running). The host's commands and the cloud's positioning faults play on their own clocks in the
  // stand-ins; the taps play after each frame (SimContent).
  void PlayLifecycle(Visit& visit);
  bool QuitDue(Visit& visit) const;
  // A fault of the scenario an observer found while playing it (noted in the summary, the visit stops).
  bool ScenarioFault(Visit& visit);
  // One frame and what the run notes after it (the first foreground, the session status, measurements).
  void Step(Visit& visit);
  void Frame(Visit& visit);
  static double StandInSeconds();
  // What the observers are shown after a frame (or a stopped frame: no Frame call then): the HTTP the
  // system exchanged during it, the host messages it sent, the scene.
  void Observe(Visit& visit, bool frameRan);
  void GiveClock(Visit& visit);
  void Pace(Visit& visit);
  void Settle(Visit& visit);
  void SyncHost(Visit& visit);
  void Progress(Visit& visit, const std::string& status);
  // Measurement after each frame: the virtual-world camera against ground truth, the engine's drift, the
  // path and the coupling records.
  void Measure(Visit& visit, bool tracking);
  // The end of the visit: the app's own quit noted, the scene's counts read, the host's quit with one more
  // frame, the observers finished.
  void EndVisit(Visit& visit);
  // The summary's totals, then the visit's expectations checked against it.
  void GatherSummary(Visit& visit);
  void CheckExpectations(Visit& visit);
  // Teardown: the session's native handles, the host threads, the servers, the observers' sections; then
  // the summary printed.
  void TearDown(Visit& visit);
  // The drawing and the summary written to --out, in that order, so that the summary holds the exit status
  // the run ends with; answers it.
  int WriteOutputs(Visit& visit);

  SimOptions options_;
  SimSummary summary_;
};

}  // namespace vessa::app
