// SampleStatics: the one owner of the SDK samples' class-wide state. ResetAll resets the SDK (SdkStatics)
// and then the samples (the plane visualiser's colour count), so a new run in the same process starts as
// the first. A sample class that gains mutable statics joins ResetAll: the layering test fails on one that
// does not.
#pragma once

namespace Common {

class SampleStatics {
 public:
  // Main thread, while no session is open (see SdkStatics::ResetAll).
  static void ResetAll();
};

}  // namespace Common
