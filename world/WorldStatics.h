// WorldStatics: the owner of the world's class-wide state: the resource hub and loader, world control,
// click dispatch, videos, web pages, lights, panoramas, the danger area, the visibility controls and the
// content behaviours. A world class that gains mutable statics joins ResetAll: the layering test fails on
// one that does not.
#pragma once

class WorldStatics {
 public:
  // Main thread, between app runs (see AppStatics::ResetAll).
  static void ResetAll();
};
