// Relays through which low-level code sends debug-log lines, message-box texts and content clicks to the
// user interface without depending on it. Each relay is empty until a component installs one; installing
// replaces the previous one. Main thread.
#pragma once

#include <functional>
#include <string>

namespace platform::engine {
class SceneObject;
}

class StaticEventCall {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    UIDebugLogCall = {};
    UIMessageBoxCall = {};
    OnClickCall = {};
  }
  static inline std::function<void(const std::string& msg)> UIDebugLogCall;
  static inline std::function<void(const std::string& msg)> UIMessageBoxCall;
  // Method name, argument text and the clicked object.
  static inline std::function<void(const std::string& method, const std::string& args,
                                   platform::engine::SceneObject* clicked)>
      OnClickCall;

  // Hand the text to the installed relay; nothing happens while none is installed.
  static void AddUIDebugMsg(const std::string& msg);
  static void AddMessageBoxMsg(const std::string& msg);
};
