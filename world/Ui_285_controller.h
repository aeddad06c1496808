// The site behaviour of the "285" cave content: when created it puts its object on the clickable content
// layer (12); 5 s after the content starts child 0 takes the occlusion material, child 1 is hidden, the
// particles play and the information panel opens and grows to its final size.
//
// Threads: main thread.
#pragma once

#include "world/RevealBehaviour.h"

class Ui_285_controller : public RevealBehaviour {
 public:
  static constexpr int kClickableLayer = 12;

  // Registers the component type "Ui_285_controller" with its content fields (idempotent).
  static void RegisterType();

  Ui_285_controller() : RevealBehaviour(Steps{5.0f, Swap::Child0, Hide::Child1, true, true}) {}
  Ui_285_controller(const Ui_285_controller&) = default;

  void Awake() override;
};
