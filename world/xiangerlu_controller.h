// The site behaviour of the Xiangerlu content: 5 s after the content starts it hides child 1, shows the
// real object, hides the placeholder, plays the particles and shows the information panel (no material
// swap, no growth); it receives the detection clicks of its thumbnails (click action "XELdetectonclick").
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "world/RevealBehaviour.h"

class xiangerlu_controller : public RevealBehaviour {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { Instance = {}; }
  // The component last created (empty once it is destroyed); used by the click dispatch.
  static inline platform::engine::Handle<xiangerlu_controller> Instance;

  // Registers the component type "xiangerlu_controller" with its content fields (idempotent).
  static void RegisterType();

  xiangerlu_controller() : RevealBehaviour(Steps{5.0f, Swap::None, Hide::Child1ThenDefultobj, true, false}) {}
  xiangerlu_controller(const xiangerlu_controller&) = default;

  // Writes "dnv_log: " + args to the on-screen debug log; "suolue1" and "suolue2" play the clicked
  // content's full-screen video; other texts do nothing more.
  void detectonclick(const std::string& args, platform::engine::SceneObject* handle);

  void Awake() override;
};
