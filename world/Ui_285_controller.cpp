/*
 * Registers the component with its content fields and puts its object on the clickable layer when
 * it wakes; the timed reveal itself is driven by RevealBehaviour from the steps given in the
 * constructor.
 */
#include "world/Ui_285_controller.h"

#include "platform/engine/ComponentRegistry.h"

void Ui_285_controller::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("Ui_285_controller")) return;
  auto type = registry.Register<Ui_285_controller>("Ui_285_controller");
  MaterialField(type, "oclusionMat");
  ContentRef::Field(type, "paiticle", &Ui_285_controller::paiticle);
  ContentRef::Field(type, "allUi", &Ui_285_controller::allUi);
  ContentRef::Field(type, "allUi_end", &Ui_285_controller::allUi_end);
}

void Ui_285_controller::Awake() {
  gameObject().SetLayer(kClickableLayer);
}
