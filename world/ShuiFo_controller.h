// The site behaviour of the Buddha statue's content: its placeholder is revealed 5 s after the content
// starts (occlusion material on the placeholder, child 1 hidden, particles, the information panel, which
// then grows to its final size), and it answers detection clicks the content may wire to it.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "world/RevealBehaviour.h"

class ShuiFo_controller : public RevealBehaviour {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { Instance = {}; }
  // The component last created (empty once it is destroyed).
  static inline platform::engine::Handle<ShuiFo_controller> Instance;

  // Registers the component type "ShuiFo_controller" with its content fields (idempotent).
  static void RegisterType();

  ShuiFo_controller() : RevealBehaviour(Steps{5.0f, Swap::Defult, Hide::Child1, true, true}) {}
  ShuiFo_controller(const ShuiFo_controller&) = default;

  // "taihedian" opens the panorama "beta" (when the main screen exists), "zhonghedian" plays the clicked
  // content's full-screen video, "baohedian" opens the information panel without navigation; anything
  // else does nothing.
  void detectonclick(const std::string& args, platform::engine::SceneObject* handle);

  void Awake() override;
};
