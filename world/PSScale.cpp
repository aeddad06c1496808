// The particle-scale helper (see the header).
#include "world/PSScale.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ParticleSystem.h"

void PSScale::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("PSScale")) return;
  registry.Register<PSScale>("PSScale").Field("psScaleFloat", &PSScale::psScaleFloat);
}

void PSScale::Start() {
  for (auto* system : GetComponentsInChildren<platform::render::ParticleSystem>(false)) {
    system->scalingMode = platform::render::ParticleSystemScalingMode::Local;
    // Replaces the system's local scale instead of multiplying it: a field value of 2 gives (2, 2,
    // 2) whatever was set before. Changing the field after Start does not rescale anything.
    system->transform().SetLocalScale({psScaleFloat, psScaleFloat, psScaleFloat});
  }
}
