// SessionStatics: the owner of the session's class-wide state: the session manager, the conversions, the
// tracking engine's data provider, session and coupling, the debug views, the cameras and backgrounds, the
// automatic scan, the yaw judge, the localisation service and the pre-checks; then the SDK's samples that
// the debug views put on what the engine tracks, and the SDK below them (SampleStatics). A session class
// that gains mutable statics joins ResetAll: the layering test fails on one that does not.
#pragma once

class SessionStatics {
 public:
  // Main thread, between app runs (see AppStatics::ResetAll).
  static void ResetAll();
};
