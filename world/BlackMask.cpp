/*
 * Registers the component with its one content field and looks up the mesh renderer at Start, null
 * if absent.
 */
#include "world/BlackMask.h"

#include "platform/engine/ComponentRegistry.h"

void BlackMask::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("BlackMask")) return;
  registry.Register<BlackMask>("BlackMask").Field("resumeframeCount", &BlackMask::resumeframeCount);
}

void BlackMask::Start() {
  meshRenderer = GetComponent<platform::render::MeshRenderer>();
}
