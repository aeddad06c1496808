// A demonstration component with settings and no behaviour; registered so that bundles naming it load
// cleanly.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class DuoBit : public platform::engine::Component {
 public:
  // Registers the component type "DuoBit" with its fields (idempotent).
  static void RegisterType();

  float speed = 20.0f;
  float mass = 5.0f;
  float force = 50.0f;
};
