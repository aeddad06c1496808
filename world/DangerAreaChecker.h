// The danger-area reporter: tells whether the ground below its target belongs to a danger area. Here the
// class-wide callback; the ground test comes with the content components.
//
// Threads: main thread.
#pragma once

#include <functional>

class DangerAreaChecker {
 public:
  // Called with true on entering a danger area and false on leaving it; set by the session manager when
  // it is created.
  static inline std::function<void(bool inDangerArea)> callback;
};
