// SdkStatics: the one owner of the SDK's class-wide state of an app run. ResetAll restores what the SDK keeps
// across sessions to its initial values: the session's notify state, the permission request, the engine
// selector and the installation check, the image database's engine type and the main-thread task queue (its
// actions of the last run are dropped). A class of the SDK that gains mutable statics joins ResetAll: the
// layering test fails on one that does not.
//
// The AR session itself is not reset here: ARSession::Stop ends it, and a reset runs only after it.
#pragma once

namespace OrvaneARInternal {

class SdkStatics {
 public:
  // Main thread, while no session is open and nothing else calls the SDK.
  static void ResetAll();
};

}  // namespace OrvaneARInternal
