// The site behaviour of the palace museum's content: its placeholder is revealed 5 s after the content
// starts (occlusion material on the placeholder, child 1 hidden, the information panel shown; no
// particles, no growth), and it receives the detection clicks of its hotspots (click action
// "Micdetectonclick").
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "world/RevealBehaviour.h"

class MicGugong_controller : public RevealBehaviour {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { Instance = {}; }
  // The component last created (empty once it is destroyed); used by the click dispatch.
  static inline platform::engine::Handle<MicGugong_controller> Instance;

  // Registers the component type "MicGugong_controller" with its content fields (idempotent).
  static void RegisterType();

  MicGugong_controller() : RevealBehaviour(Steps{5.0f, Swap::Defult, Hide::Child1, false, false}) {}
  MicGugong_controller(const MicGugong_controller&) = default;

  // "taihedian" opens the panorama "beta" (when the main screen exists), "zhonghedian" plays the clicked
  // content's full-screen video, "baohedian" opens the information panel without navigation; anything
  // else does nothing.
  void detectonclick(const std::string& args, platform::engine::SceneObject* handle);

  void Awake() override;
};
