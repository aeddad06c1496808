/*
 * Registers the behaviour with its content fields and answers clicks on its thumbnails. Awake
 * publishes the component through Instance, which click dispatch uses to reach detectonclick.
 */
#include "world/xiangerlu_controller.h"

#include "platform/engine/ComponentRegistry.h"
#include "ui/UIDebug.h"
#include "world/VideoPlayController.h"

void xiangerlu_controller::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("xiangerlu_controller")) return;
  auto type = registry.Register<xiangerlu_controller>("xiangerlu_controller");
  ContentRef::Field(type, "defultobj", &xiangerlu_controller::defultobj);
  MaterialField(type, "oclusionMat");  // given with the content, not used by this member
  ContentRef::Field(type, "m_realobj", &xiangerlu_controller::m_realobj);
  ContentRef::Field(type, "paiticle", &xiangerlu_controller::paiticle);
  ContentRef::Field(type, "allUi", &xiangerlu_controller::allUi);
}

void xiangerlu_controller::Awake() {
  // With two copies alive, the one that woke last replaces the other here and gets the clicks.
  Instance = platform::engine::Handle<xiangerlu_controller>(this);
}

void xiangerlu_controller::detectonclick(const std::string& args, platform::engine::SceneObject* handle) {
  // Without an overlay only the log line is lost; the click is still handled below.
  if (UIDebug* overlay = UIDebug::Instance()) overlay->Log("dnv_log: " + args);
  if (args == "suolue1" || args == "suolue2") {
    if (VideoPlayController* player = VideoPlayController::Instance()) player->play2dVideo(args, handle);
  }
}
