// AppStatics: the owner of the app's class-wide state, at the system's top. Each folder of the system has an
// owner beside the classes it resets (FoundationStatics, SessionStatics, WorldStatics, NavigationStatics,
// RecognitionStatics, UIStatics), and so have the SDK, its samples and the engine's platform layers that keep
// a run's state (RenderStatics, EngineStatics); ResetAll calls them in one order, so a new app run in the
// same process (the main job, a test, a benchmark) starts from the state the app starts with on the phone.
//
// The process-lifetime state (the loaded native libraries, the tracking engine's bindings, id counters and
// pools of the process) is not an app run's and stays as it is; each such static says so beside it.
#pragma once

class AppStatics {
 public:
  // Main thread, only while nothing else can touch the state: after the AR session, the host and the cloud
  // of the last run have stopped and before the next start. The order: foundation (the build switches
  // first, which the others read while they reset), the session (and after it the SDK's samples and the
  // SDK, which the session stands on), the world, navigation, recognition, the ui, and last the engine's
  // render and engine layers.
  static void ResetAll();
};
