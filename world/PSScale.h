// Scales the particle systems of its object and its active children once, when it starts: scaling mode
// local and a uniform local scale, so an effect can be sized by its content.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class PSScale : public platform::engine::Component {
 public:
  // Registers the component type "PSScale" with its field "psScaleFloat" (idempotent).
  static void RegisterType();

  void Start() override;

  float psScaleFloat = 1.0f;
};
