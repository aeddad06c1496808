// The region marker on content objects that reports whether the virtual-world camera is within its
// horizontal range. Here the class-wide callback it reports through; the per-frame distance test comes
// with the content components.
//
// Threads: main thread.
#pragma once

#include <functional>
#include <string>

class ObjectVisibleControl {
 public:
  // Called with (in range, the marker's region name); set by the session manager when it is created.
  static inline std::function<void(bool inRange, const std::string& type)> callback;
};
