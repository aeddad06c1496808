// SampleSceneStatics: the one owner of the SDK sample scenes' class-wide state. ResetAll resets the samples
// and the SDK (SampleStatics) and then the scenes' classes (the session driver's mask switches, the body
// mask), so a new run in the same process starts as the first. A scene class that gains mutable statics
// joins ResetAll: the layering test fails on one that does not.
#pragma once

namespace Common {

class SampleSceneStatics {
 public:
  // Main thread, while no session is open (see SdkStatics::ResetAll).
  static void ResetAll();
};

}  // namespace Common
