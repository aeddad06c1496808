/*
 * Registers the palace museum's site component with its content fields, publishes the component
 * that wakes as Instance, and hands the hotspot clicks it receives to OpenPalaceMedia.
 */
#include "world/MicGugong_controller.h"

#include "platform/engine/ComponentRegistry.h"

void MicGugong_controller::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // A name that is already registered is left as it is.
  if (registry.HasType("MicGugong_controller")) return;
  auto type = registry.Register<MicGugong_controller>("MicGugong_controller");
  ContentRef::Field(type, "defult", &MicGugong_controller::defult);
  MaterialField(type, "oclusionMat");
  ContentRef::Field(type, "allUi", &MicGugong_controller::allUi);
}

void MicGugong_controller::Awake() {
  Instance = platform::engine::Handle<MicGugong_controller>(this);
}

void MicGugong_controller::detectonclick(const std::string& args, platform::engine::SceneObject* handle) {
  OpenPalaceMedia(args, handle);
}
