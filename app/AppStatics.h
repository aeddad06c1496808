// AppStatics: the one owner of the app's class-wide state. Every class of the app with mutable static
// members has a ResetStatics that restores their initial values; ResetAll calls them all, so a new app run
// in the same process (the main job, a test, a benchmark) starts from the state the app starts with on the
// phone. A class that gains mutable statics joins ResetAll.
//
// The process-lifetime registries (the loaded native libraries, the tracking engine's bindings and its
// state) are not app-run state and stay as they are.
#pragma once

namespace vessa::app {

class AppStatics {
 public:
  // Main thread, only while nothing else can touch the state: after the AR session, the host and the cloud
  // of the last run have stopped and before the next start. Runs VireSwitch::Init first (the switches are
  // read while the others reset), then the classes layer by layer: foundation, session, world, navigation,
  // recognition, ui, and last the SDK's notify and permission state.
  static void ResetAll();
};

}  // namespace vessa::app
