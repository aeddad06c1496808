// The dispatcher of taps on content: runs the action a tapped object names. Here the entry point the
// click relay reaches, which keeps the last request; the actions come with the content components.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/SceneObject.h"

class ClickMethodControl {
 public:
  // Dispatches the action `method` with its argument text for the tapped object (may be null).
  static void OnClick(const std::string& method, const std::string& args,
                      platform::engine::SceneObject* clicked);

  // The last request, until the actions are dispatched.
  static inline std::string lastMethod;
  static inline std::string lastArgs;
};
