// The yaw-check marker on content objects: while the virtual-world camera stands inside its four-point
// area it asks for a yaw check. Here the class-wide callback; the area test comes with the content
// components.
//
// Threads: main thread.
#pragma once

#include <functional>

class YawJudgerVisibleControl {
 public:
  // Runs one yaw check; set by the session manager when it is created.
  static inline std::function<void()> callback;
};
