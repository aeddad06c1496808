/*
 * Makes three plain numbers settable from content by registering them as fields; nothing here
 * reads them back.
 */
#include "world/DuoBit.h"

#include "platform/engine/ComponentRegistry.h"

void DuoBit::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("DuoBit")) return;
  registry.Register<DuoBit>("DuoBit")
      .Field("speed", &DuoBit::speed)
      .Field("mass", &DuoBit::mass)
      .Field("force", &DuoBit::force);
}
