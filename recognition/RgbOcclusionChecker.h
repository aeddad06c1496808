// The in-range reporter placed on content objects that starts occlusion. Here the class-wide callback it
// reports through; the per-frame range test comes with the occlusion work.
//
// Threads: main thread.
#pragma once

#include <functional>

class RgbOcclusionChecker {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { callback = {}; }
  // Called with whether the virtual-world camera is within the checker's range; set by the session
  // manager when it is created.
  static inline std::function<void(bool inRange)> callback;
};
