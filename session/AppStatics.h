// AppStatics: the one owner of the system's class-wide state. Every class of the system with mutable static
// members has a ResetStatics that restores their initial values; ResetAll calls them all in one order, then
// the samples' and the SDK's own reset, so a new app run in the same process (the main job, a test, a
// benchmark) starts from the state the app starts with on the phone. A class that gains mutable statics
// joins ResetAll: the layering test fails on one that does not.
//
// The process-lifetime registries (the loaded native libraries, the tracking engine's bindings and its
// state) are not app-run state and stay as they are.
#pragma once

class AppStatics {
 public:
  // Main thread, only while nothing else can touch the state: after the AR session, the host and the cloud
  // of the last run have stopped and before the next start. Resets VireSwitch first (the switches are read
  // while the others reset), then the classes layer by layer: foundation, session, world, navigation,
  // recognition, ui, and last the samples and the SDK (the session's notify state, the permission request,
  // the engine selection, the task queue).
  static void ResetAll();
};
