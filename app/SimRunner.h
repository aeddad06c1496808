// SimRunner: the body of vessa-sim. Brings up the outside world of the AR view — the cloud stand-ins (or an
// outside business service), the tracking-engine stand-in given the visit's "engine" section, the host app
// stand-in on the engine's clock — registers the app's scenes and loads the start scene, reports the app's
// first return to the foreground once the AR scene is there, and runs frames until the visit's duration is
// played (as fast as it can, or on real time). As fast as it can, it waits between frames for the work the
// frame started off the main thread (HTTP requests, worker jobs), so a run plays the same on any machine.
// After each frame it measures the virtual-world camera against the tracking engine's ground truth, the
// engine's drift and the coupling records the engine accepted. Along the way it prints each host message as a
// timeline line and a progress line; at the end it delivers the app's quit, prints the summary, writes it as
// JSON to --out and answers the exit status: 0 when the visit's expectations hold, 1 when one does not, 2
// when the run cannot start. A part of the system that is not there yet is named in a notice and in the
// summary, and the expectations that would need it are reported as not checked rather than run against
// something faked.
//
// Main thread. Only one runner at a time (the host stand-in and the engine stand-in are process-wide).
#pragma once

#include <iosfwd>

#include "app/SimCommandLine.h"
#include "app/SimReport.h"

namespace vessa::app {

class SimRunner {
 public:
  explicit SimRunner(SimOptions options) : options_(std::move(options)) {}

  // Runs the visit; answers the process exit status. `interactive`: `out` is a terminal.
  int Run(std::ostream& out, bool interactive = false);
  // The summary of the last Run (also when it failed to start: exitStatus 2).
  const SimSummary& summary() const { return summary_; }

 private:
  SimOptions options_;
  SimSummary summary_;
};

}  // namespace vessa::app
