// UIStatics: the owner of the ui's class-wide state: the lobby, the buttons, the debug overlay, the tilt
// guide, the message box and codes, capture, the campaign, the 3D labels, the watermark and the main
// screen. A ui class that gains mutable statics joins ResetAll: the layering test fails on one that does
// not.
#pragma once

class UIStatics {
 public:
  // Main thread, between app runs (see AppStatics::ResetAll).
  static void ResetAll();
};
