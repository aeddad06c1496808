/*
 * Registers the type by name; the HasType check makes a repeated call do nothing.
 */
#include "world/Allin3DSignControl.h"

#include "platform/engine/ComponentRegistry.h"

void Allin3DSignControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("Allin3DSignControl")) registry.Register<Allin3DSignControl>("Allin3DSignControl");
}
