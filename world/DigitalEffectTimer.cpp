/*
 * Counts down in Update and switches its own object off and on when the time is up.
 */
#include "world/DigitalEffectTimer.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"

void DigitalEffectTimer::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("DigitalEffectTimer")) return;
  registry.Register<DigitalEffectTimer>("DigitalEffectTimer")
      .Field("spaceTime", &DigitalEffectTimer::spaceTime);
}

void DigitalEffectTimer::Update() {
  if (m_Timer <= 0) {
    gameObject().SetActive(false);
    gameObject().SetActive(true);
    // The restart frame subtracts nothing, so the wait counts from the next frame. A spaceTime of
    // 0 or less restarts every frame.
    m_Timer = spaceTime;
    return;
  }
  m_Timer -= platform::engine::Engine::Current().clock().deltaTime();
}
