// FoundationStatics: the owner of foundation's class-wide state. ResetAll restores every foundation class
// with mutable statics to the values the app starts with: the build switches first (the others read them
// while they reset), then the settings, the host link, the cloud service's records, the model copier, the
// screen notifier, the relays, the log switches and the location service. A foundation class that gains
// mutable statics joins ResetAll: the layering test fails on one that does not.
#pragma once

class FoundationStatics {
 public:
  // Main thread, between app runs (see AppStatics::ResetAll).
  static void ResetAll();
};
