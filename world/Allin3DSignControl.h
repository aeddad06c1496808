// A sign component of the content without behaviour of its own; registered so that bundles naming it load
// cleanly.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class Allin3DSignControl : public platform::engine::Component {
 public:
  // Registers the component type "Allin3DSignControl" (idempotent).
  static void RegisterType();
};
