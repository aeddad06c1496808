#include "session/TrevaneScenes.h"

#include <memory>
#include <string>

#include "foundation/APITest.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponentTypes.h"
#include "session/AngleYawJudger.h"
#include "session/AutoVpsScanCom.h"
#include "session/BackGroundRenderSwitch.h"
#include "session/HandsetAngleVerticalPlacedChecker.h"
#include "session/OstaroStartManager.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevaneSession.h"
#include "session/VireBackgroundRender.h"
#include "session/VireCameraCom.h"
#include "session/VireSessionManager.h"
#include "ui/UIFadeIn.h"

using Json = nlohmann::ordered_json;

void TrevaneScenes::RegisterComponentTypes() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("Camera")) platform::render::RenderComponentTypes::Register();
  UIFadeIn::RegisterType();
  if (registry.HasType("OstaroStartManager")) return;
  registry.Register<OstaroStartManager>("OstaroStartManager");
  registry.Register<Virelia::Trevane::TrevaneSession>("TrevaneSession");
  registry.Register<Virelia::Trevane::TrevaneDataProvider>("TrevaneDataProvider");
  registry.Register<VireSessionManager>("VireSessionManager");
  registry.Register<Virelia::VxApi::VxApiProvider>("VxApiProvider");
  registry.Register<APITest>("APITest");
  registry.Register<PreferenceManager>("PreferenceManager");
  registry.Register<OrvaneARSDK::VireBackgroundRender>("VireBackgroundRender")
      .Field("BackGroundMaterial", [](OrvaneARSDK::VireBackgroundRender& r, const Json& shader) {
        r.BackGroundMaterial = std::make_shared<platform::render::Material>(shader.get<std::string>());
      });
  registry.Register<VireCameraCom>("VireCameraCom");
  registry.Register<BackGroundRenderSwitch>("BackGroundRenderSwitch")
      .Field("vireCam", &BackGroundRenderSwitch::vireCamName)
      .Field("bgCam", &BackGroundRenderSwitch::bgCamName);
  registry.Register<HandsetAngleVerticalPlacedChecker>("HandsetAngleVerticalPlacedChecker");
  registry.Register<AutoVpsScanCom>("AutoVpsScanCom");
  registry.Register<AngleYawJudger>("AngleYawJudger");
}

Json TrevaneScenes::StartSceneData() {
  return Json{
      {"objects", Json::array({Json{{"name", "OstaroStartManager"},
                                    {"components", Json::array({Json{{"type", "OstaroStartManager"}}})}}})}};
}

Json TrevaneScenes::ArSceneData() {
  auto component = [](const char* type, Json fields = Json::object()) {
    Json c{{"type", type}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
  };
  // Creation order is update order: the driver produces the frame before anyone reads it.
  Json session{{"name", "Trevane"},
               {"components", Json::array({component("TrevaneSession"), component("TrevaneDataProvider"),
                                           component("VireSessionManager"), component("VxApiProvider"),
                                           component("APITest"), component("PreferenceManager")})}};
  Json arCamera{
      {"name", "ARCamera"},
      {"components", Json::array({component("Camera", Json{{"depth", 0}, {"nearClipPlane", 0.1}}),
                                  component("VireBackgroundRender",
                                            Json{{"BackGroundMaterial",
                                                  platform::render::CpuShaders::kCameraBackground}})})}};
  Json vireCamera{
      {"name", "VireCamera"},
      {"components",
       Json::array({component("Camera", Json{{"depth", 1}, {"clearFlags", 2}, {"nearClipPlane", 0.1}}),
                    component("VireCameraCom")})}};
  Json backgroundSwitch{
      {"name", "BackGroundRenderSwitch"},
      {"components", Json::array({component("BackGroundRenderSwitch",
                                            Json{{"vireCam", "VireCamera"}, {"bgCam", "ARCamera"}})})}};
  Json postureCheck{{"name", "HandsetAngleVerticalPlacedChecker"},
                    {"components", Json::array({component("HandsetAngleVerticalPlacedChecker")})}};
  Json autoScan{{"name", "AutoVpsScanCom"}, {"components", Json::array({component("AutoVpsScanCom")})}};
  Json yawCheck{{"name", "AngleYawJudger"}, {"components", Json::array({component("AngleYawJudger")})}};
  return Json{{"objects", Json::array({session, arCamera, vireCamera, backgroundSwitch, postureCheck,
                                       autoScan, yawCheck})}};
}

void TrevaneScenes::Register(platform::engine::SceneManager& scenes) {
  RegisterComponentTypes();
  scenes.RegisterSceneData(kStartSceneName, StartSceneData());
  scenes.RegisterSceneData(kArSceneName, ArSceneData());
}
