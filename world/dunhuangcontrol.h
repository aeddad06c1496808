// The site behaviour of the Dunhuang content: 4 s after the content starts it hides `plane`, gives child 0
// the occlusion material, plays the particles and opens the information panel, which grows to its final
// size.
//
// Threads: main thread.
#pragma once

#include "world/RevealBehaviour.h"

class dunhuangcontrol : public RevealBehaviour {
 public:
  // Registers the component type "dunhuangcontrol" with its content fields (idempotent).
  static void RegisterType();

  dunhuangcontrol() : RevealBehaviour(Steps{4.0f, Swap::Child0, Hide::Plane, true, true}) {}
  dunhuangcontrol(const dunhuangcontrol&) = default;
};
