/*
 * Makes the behaviour creatable by its type name and ties the content's field names to the members
 * it fills.
 */
#include "world/dunhuangcontrol.h"

#include "platform/engine/ComponentRegistry.h"

void dunhuangcontrol::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // A second call ends here, so the fields are bound once.
  if (registry.HasType("dunhuangcontrol")) return;
  auto type = registry.Register<dunhuangcontrol>("dunhuangcontrol");
  ContentRef::Field(type, "plane", &dunhuangcontrol::plane);
  MaterialField(type, "oclusionMat");
  ContentRef::Field(type, "paiticle", &dunhuangcontrol::paiticle);
  ContentRef::Field(type, "allUi", &dunhuangcontrol::allUi);
  ContentRef::Field(type, "allUi_end", &dunhuangcontrol::allUi_end);
}
