/*
 * Registers a reveal behaviour whose timing and steps run in RevealBehaviour, and forwards its
 * clicks to the shared palace media handler.
 */
#include "world/ShuiFo_controller.h"

#include "platform/engine/ComponentRegistry.h"

void ShuiFo_controller::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("ShuiFo_controller")) return;
  auto type = registry.Register<ShuiFo_controller>("ShuiFo_controller");
  // The references left out here, defultobj, m_realobj and plane, are not used by the steps this
  // class picks.
  ContentRef::Field(type, "defult", &ShuiFo_controller::defult);
  MaterialField(type, "oclusionMat");
  ContentRef::Field(type, "paiticle", &ShuiFo_controller::paiticle);
  ContentRef::Field(type, "allUi", &ShuiFo_controller::allUi);
  ContentRef::Field(type, "allUi_end", &ShuiFo_controller::allUi_end);
}

void ShuiFo_controller::Awake() {
  Instance = platform::engine::Handle<ShuiFo_controller>(this);
}

void ShuiFo_controller::detectonclick(const std::string& args, platform::engine::SceneObject* handle) {
  OpenPalaceMedia(args, handle);
}
