// Restarts the effects under its object periodically: every spaceTime seconds (scaled) the object is
// deactivated and activated again at once, which restarts the particle systems and animations under it.
// The first restart happens in the first frame.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class DigitalEffectTimer : public platform::engine::Component {
 public:
  // Registers "DigitalEffectTimer" with its field "spaceTime" (idempotent).
  static void RegisterType();

  float spaceTime = 20;  // seconds between restarts
  float m_Timer = 0;     // seconds left

  void Update() override;
};
