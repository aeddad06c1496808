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
#include "platform/ui/UIComponentTypes.h"
#include "recognition/DetectCameraCom.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DManager.h"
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
#include "ui/BatteryTest.h"
#include "ui/ModelRain.h"
#include "ui/RedPackageInterface.h"
#include "ui/TakePhoto.h"
#include "ui/TestRecord.h"
#include "ui/UIFadeIn.h"
#include "ui/UIRecommenPanel.h"
#include "ui/WaterMark.h"
#include "world/DigitalContentTypes.h"

using Json = nlohmann::ordered_json;

void TrevaneScenes::RegisterComponentTypes() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("Camera")) platform::render::RenderComponentTypes::Register();
  // The settings page is a tree of UI toolkit objects.
  if (!registry.HasType("Text")) platform::ui::UIComponentTypes::Register();
  UIFadeIn::RegisterType();
  BatteryTest::RegisterType();
  // The virtual-world camera carries a collider, which content's trigger volumes see (near and far
  // models); its type is registered with the content's types.
  if (!registry.HasType("SphereCollider")) DigitalContentTypes::Register();
  RedPackageInterface::RegisterType();
  // Panels that scenes and templates carry.
  UIRecommenPanel::RegisterType();
  ModelRain::RegisterType();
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
  registry.Register<DetectCameraCom>("DetectCameraCom");
  // The capture of photos and recordings and the virtual-world camera's after-render step.
  auto materialOn = [](const Json& shader) {
    return std::make_shared<platform::render::Material>(shader.get<std::string>());
  };
  registry.Register<EnableDepthMapAndBlit>("EnableDepthMapAndBlit")
      .Field("mat",
             [materialOn](EnableDepthMapAndBlit& c, const Json& shader) { c.mat = materialOn(shader); });
  registry.Register<TakePhoto>("TakePhoto").Field("bgCam", &TakePhoto::bgCamName);
  registry.Register<TestRecord>("TestRecord").Field("bgCam", &TestRecord::bgCamName);
  registry.Register<WaterMark>("WaterMark")
      .Field("waterMarkMaterial",
             [materialOn](WaterMark& c, const Json& shader) { c.waterMarkMaterial = materialOn(shader); })
      .Field("waterMarkPicture", &WaterMark::waterMarkPicture);
  registry.Register<Recognition2DManager>("Recognition2DManager");
  registry.Register<Recognition3DManager>("Recognition3DManager");
}

Json TrevaneScenes::StartSceneData() {
  return Json{
      {"objects", Json::array({Json{{"name", "OstaroStartManager"},
                                    {"components", Json::array({Json{{"type", "OstaroStartManager"}}})}}})}};
}

Json TrevaneScenes::SettingsPageData() {
  // A UI object: a rect transform first (it replaces the plain transform), then its own components.
  auto ui = [](const char* name, Json components = Json::array(), Json children = Json::array()) {
    Json all = Json::array({Json{{"type", "RectTransform"}}});
    for (Json& c : components)
      all.push_back(std::move(c));
    Json object{{"name", name}, {"components", std::move(all)}};
    if (!children.empty()) object["children"] = std::move(children);
    return object;
  };
  auto type = [](const char* name) { return Json{{"type", name}}; };
  // A switch button shows its state with its child "Select".
  auto toggle = [&](const char* name) { return ui(name, {type("Button")}, {ui("Select")}); };
  auto field = [&](const char* name) { return ui(name, {type("InputField")}); };
  auto vector = [&](const char* name) { return ui(name, {}, {field("X"), field("Y"), field("Z")}); };

  // One tab button; the page copies it for its other tabs. Its label draws no hits.
  Json tab = ui("Tab", {type("Button")},
                {ui("Text", {Json{{"type", "Text"}, {"fields", {{"raycastTarget", false}}}}}), ui("Select")});
  Json menu = ui("MenuView", {}, {ui("Viewport", {}, {ui("Content", {}, {tab})})});
  Json noise = ui("NoiseModel", {},
                  {toggle("SwitchBtn"), toggle("openlogBtn"), toggle("updateLogBtn"), toggle("testLogBtn"),
                   toggle("navigationLogBtn"), toggle("detectionLogBtn"), toggle("testBtn"),
                   ui("nav", {}, {field("InputField")}), vector("PosNoise"), vector("QuatNoise")});
  // The debug switch page: its eight switch buttons by the names its members take, the occlusion switch,
  // the occlusion action and the removal of digital objects by name.
  Json battery =
      ui("BatteryTestModel", {type("BatteryTest")},
         {toggle("Detect2dBtn"), toggle("Detect2dTestBtn"), toggle("Detect3dBtn"), toggle("Detect3dTestBtn"),
          toggle("LbsGpsBtn"), toggle("LoadRealWorldBtn"), toggle("LoadDigitalBtn"), toggle("ShowShadowBtn"),
          toggle("rgboccbtn"), ui("rgbaction", {}, {field("InputField")}),
          ui("rmdigital", {}, {field("InputField"), ui("Button", {type("Button")})})});
  Json content = ui("ContentRoot", {},
                    {noise, battery, ui("ClearCacheModel", {}, {ui("ClearCacheBtn", {type("Button")})})});
  Json page = ui(kSettingsPageName,
                 {Json{{"type", "Canvas"}, {"fields", {{"renderMode", 0}, {"sortingOrder", 45}}}},
                  type("CanvasScaler"), type("PreferenceManager")},
                 {menu, content});
  // A developer's sub-view, closed at start: the page builds its tabs when it is first shown.
  page["active"] = false;
  return page;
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
                                           component("APITest")})}};
  Json arCamera{
      {"name", "ARCamera"},
      {"components",
       Json::array({component("Camera", Json{{"depth", 0}, {"nearClipPlane", 0.1}}),
                    component("VireBackgroundRender",
                              Json{{"BackGroundMaterial", platform::render::CpuShaders::kCameraBackground}}),
                    // On the camera that renders every frame, so the host is told to set up
                    // its side of the recording once, whether or not a recording starts.
                    component("TestRecord", Json{{"bgCam", "ARCamera"}})})}};
  // Tagged "Camera", with a small collider on a kinematic body that follows it, so that content's trigger
  // volumes notice the viewer walking in and out (no ray the app casts looks at its layer).
  Json vireCamera{
      {"name", "VireCamera"},
      {"tag", "Camera"},
      {"components",
       Json::array({component("Camera", Json{{"depth", 1}, {"clearFlags", 2}, {"nearClipPlane", 0.1}}),
                    component("VireCameraCom"), component("SphereCollider", Json{{"radius", 0.3}}),
                    component("Rigidbody", Json{{"isKinematic", true}, {"useGravity", false}}),
                    // Its output is the final AR picture while Tracking: the occlusion composite and the
                    // capture copy for photos and recordings (last, so it writes the camera's picture).
                    component("EnableDepthMapAndBlit",
                              Json{{"mat", platform::render::CpuShaders::kOcclusionComposite}})})}};
  Json backgroundSwitch{
      {"name", "BackGroundRenderSwitch"},
      {"components", Json::array({component("BackGroundRenderSwitch",
                                            Json{{"vireCam", "VireCamera"}, {"bgCam", "ARCamera"}})})}};
  Json postureCheck{{"name", "HandsetAngleVerticalPlacedChecker"},
                    {"components", Json::array({component("HandsetAngleVerticalPlacedChecker")})}};
  Json autoScan{{"name", "AutoVpsScanCom"}, {"components", Json::array({component("AutoVpsScanCom")})}};
  Json yawCheck{{"name", "AngleYawJudger"}, {"components", Json::array({component("AngleYawJudger")})}};
  // The detection camera draws the recognition effects (layer kDetectEffectLayer) over the virtual world;
  // the orchestrator switches it on inside a recognition region.
  Json detectCamera{
      {"name", "DetectCamera"},
      {"components", Json::array({component("Camera", Json{{"depth", 2},
                                                           {"clearFlags", 2},
                                                           {"nearClipPlane", 0.1},
                                                           {"cullingMask", 1 << kDetectEffectLayer}}),
                                  component("DetectCameraCom")})}};
  Json photo{{"name", "TakePhoto"},
             {"components",
              Json::array({component("TakePhoto", Json{{"bgCam", "ARCamera"}}),
                           component("WaterMark",
                                     Json{{"waterMarkMaterial", platform::render::CpuShaders::kWaterMark},
                                          {"waterMarkPicture", WaterMark::kDefaultWaterMarkPicture}})})}};
  // The 2D detector and the 3D recognition driver, switched by the recognition orchestrator.
  Json recognition{
      {"name", "Recognition"},
      {"components", Json::array({component("Recognition2DManager"), component("Recognition3DManager")})}};
  return Json{{"objects", Json::array({session, arCamera, vireCamera, backgroundSwitch, postureCheck,
                                       autoScan, yawCheck, detectCamera, recognition, SettingsPageData(),
                                       RedPackageInterface::SceneData(), photo})}};
}

void TrevaneScenes::Register(platform::engine::SceneManager& scenes) {
  RegisterComponentTypes();
  scenes.RegisterSceneData(kStartSceneName, StartSceneData());
  scenes.RegisterSceneData(kArSceneName, ArSceneData());
}
