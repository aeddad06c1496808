// The on-screen movement pad of the resource test scene: six hold-to-repeat buttons ("Forward", "Back",
// "Left", "Right", "Up", "Down") that run their class-wide action once per frame while held. The scene's
// driver sets the actions.
//
// Threads: main thread.
#pragma once

#include <functional>

#include "platform/engine/Component.h"

class UIController : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics();
  // Registers the component type "UIController" for panels made from data (idempotent).
  static void RegisterType();

  static inline std::function<void()> moveforward;
  static inline std::function<void()> moveback;
  static inline std::function<void()> moveleft;
  static inline std::function<void()> moveright;
  static inline std::function<void()> moveup;
  static inline std::function<void()> movedown;

  // Makes each of the six children a hold-to-repeat button whose per-frame action runs its class-wide
  // action while one is set.
  void Init();
  void Show();
  void Hide();
};
