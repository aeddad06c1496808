#include "world/ShuiFo_controller.h"

#include "platform/engine/ComponentRegistry.h"
#include "ui/UILobby.h"
#include "world/PanoramaControl.h"
#include "world/VideoPlayController.h"

void ShuiFo_controller::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("ShuiFo_controller")) return;
  auto type = registry.Register<ShuiFo_controller>("ShuiFo_controller");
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
  if (args == "taihedian") {
    if (UILobby::Instance()) {
      if (PanoramaControl* viewer = PanoramaControl::Instance()) viewer->showPanorama(true, "beta");
    }
  } else if (args == "zhonghedian") {
    if (VideoPlayController* player = VideoPlayController::Instance()) player->play2dVideo(args, handle);
  } else if (args == "baohedian") {
    if (UILobby* lobby = UILobby::Instance()) lobby->ShowNoNavInfo("baohedian", true);
  }
}
