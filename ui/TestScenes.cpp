/*
 * Builds four test scenes as JSON trees and registers them by name with a scene manager. Small
 * helpers each produce one kind of object, and the scene functions nest them into panels, adding a
 * camera, an event system or a provider where the scene has one. The object names are a contract:
 * panel code finds its children by name or path, so a rename here needs the same change there.
 */
#include "ui/TestScenes.h"

#include <string>

#include "foundation/VxApiProvider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/ui/UIComponentTypes.h"
#include "ui/CloudServiceTester.h"
#include "ui/LimitCpu.h"
#include "ui/ResourceTest.h"
#include "ui/UIController.h"
#include "ui/WorldTest.h"

using Json = TestScenes::Json;

namespace {

// A UI object: a rect transform first (it replaces the plain transform), then its own components.
Json Ui(const std::string& name, Json components = Json::array(), Json children = Json::array()) {
  // The transform entry is put in first and the caller's components follow in their given order.
  Json all = Json::array({Json{{"type", "RectTransform"}}});
  // An argument written as {} arrives as a null value, which iterates as empty, so a plain
  // grouping object ends up with the RectTransform alone.
  for (Json& c : components)
    all.push_back(std::move(c));
  // The "children" key is written only when there are some, so a leaf object has just a name and
  // components.
  Json object{{"name", name}, {"components", std::move(all)}};
  if (!children.empty()) object["children"] = std::move(children);
  return object;
}
Json Type(const char* name) {
  return Json{{"type", name}};
}
Json Field(const std::string& name) {
  return Ui(name, {Type("InputField")});
}
Json Label(const std::string& name) {
  return Ui(name, {Type("Text")});
}
Json Press(const std::string& name, Json children = Json::array()) {
  return Ui(name, {Type("Button")}, std::move(children));
}
// The root of a panel: a canvas with its scaler and the panel's component.
Json Panel(const std::string& name, Json component, Json children) {
  // The panel's own component is listed last, behind the transform, canvas and scaler.
  return Ui(name,
            {Json{{"type", "Canvas"}, {"fields", {{"renderMode", 0}, {"sortingOrder", 30}}}},
             Type("CanvasScaler"), std::move(component)},
            std::move(children));
}
Json Camera() {
  return Json{{"name", "VireCamera"},
              {"tag", "Camera"},
              {"components", Json::array({Json{{"type", "Camera"}, {"fields", {{"nearClipPlane", 0.1}}}}})}};
}
Json EventSystem() {
  return Json{{"name", "EventSystem"}, {"components", Json::array({Type("EventSystem")})}};
}

}  // namespace

void TestScenes::RegisterComponentTypes() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // One type stands for its whole group: if "Camera" is known, the render types count as
  // registered, and "Text" does the same for the UI types.
  if (!registry.HasType("Camera")) platform::render::RenderComponentTypes::Register();
  if (!registry.HasType("Text")) platform::ui::UIComponentTypes::Register();
  if (!registry.HasType("VxApiProvider")) registry.Register<Virelia::VxApi::VxApiProvider>("VxApiProvider");
  ResourceTest::RegisterType();
  UIController::RegisterType();
  WorldTest::RegisterType();
  CloudServiceTester::RegisterType();
  LimitCpu::RegisterType();
}

void TestScenes::Register(platform::engine::SceneManager& scenes) {
  // Types go in before the scene data, so a scene can be built as soon as its name is known.
  RegisterComponentTypes();
  scenes.RegisterSceneData(kResourceTestScene, ResourceTestSceneData());
  scenes.RegisterSceneData(kWorldTestScene, WorldTestSceneData());
  scenes.RegisterSceneData(kCloudServiceTestScene, CloudServiceTestSceneData());
  scenes.RegisterSceneData(kLimitCpuTestScene, LimitCpuTestSceneData());
}

Json TestScenes::ResourceTestSceneData() {
  // A button with a "Check" child, the shape shared by the two source toggles and the GPS toggle.
  const auto check = [](const std::string& name) { return Press(name, {Ui("Check")}); };
  Json pad = Ui("UIControl", {Type("UIController")},
                {Press("Forward"), Press("Back"), Press("Left"), Press("Right"), Press("Up"), Press("Down")});
  // One picker row; the panel copies it for the other worlds.
  Json row = Ui("Row", {}, {Field("InputField"), Press("Button", {Ui("Select")})});
  Json picker = Ui("InfoScrollView", {}, {Ui("Viewport", {}, {Ui("Content", {}, {Ui("Grid", {}, {row})})})});
  // The nesting has to match the paths ResourceTest looks up, such as
  // "InfoScrollView/Viewport/Content/Grid". "rmdigital" is both an input field and the parent of
  // its button, found as "rmdigital/Button".
  Json panel =
      Panel("ResourceTestPanel", Type("ResourceTest"),
            {Label("CameraInfo"), Label("LoadingInfo"), pad,
             Ui("ToggleGroup", {}, {check("ServerToggle"), check("LocalToggle")}), Press("ClearCacheBtn"),
             picker, Press("StartBtn"), Ui("rmdigital", {Type("InputField")}, {Press("Button")}),
             Ui("Gps", {}, {check("Toggle"), Field("InputField1"), Field("InputField2")})});
  return Json{{"objects", Json::array({Camera(), EventSystem(), panel})}};
}

Json TestScenes::WorldTestSceneData() {
  // The driver is a plain object made without Ui, so it has no rect transform or canvas of its
  // own.
  Json driver{{"name", "WorldTest"}, {"components", Json::array({Type("WorldTest")})}};
  return Json{{"objects", Json::array({Camera(), EventSystem(), driver})}};
}

Json TestScenes::CloudServiceTestSceneData() {
  Json children = Json::array({Field("DEFAULT_QUOR_URL")});
  // Each name becomes an input field of exactly that name. With the URL field before them, and
  // five buttons and the result label after, the panel has 1 + 13 + 5 + 1 = 20 children.
  for (const char* header :
       {"appId", "packageName", "packageVersion", "zelkVersion", "romVersion", "androidVersion",
        "terminalType", "scene", "lang", "homeCountry", "requestId", "apkUuid", "Authorization"})
    children.push_back(Field(header));
  for (const char* button : {"SignatureBtn", "TransferBtn", "DrawBtn", "awardsButton", "invoveBtn"})
    children.push_back(Press(button));
  children.push_back(Label("Result"));
  Json panel = Panel("CloudServiceTester", Type("CloudServiceTester"), std::move(children));
  return Json{{"objects", Json::array({EventSystem(), panel})}};
}

Json TestScenes::LimitCpuTestSceneData() {
  // Each child holds its input field or button one level down, as the panel finds them.
  const auto holder = [](const std::string& name, const char* type) {
    // For example, "Big_Low" gets one child, "Big_LowControl", which carries the input field.
    return Ui(name, {}, {Ui(name + "Control", {Type(type)})});
  };
  Json panel = Panel("LimitCpu", Type("LimitCpu"),
                     {holder("Middle_Low", "InputField"), holder("Middle_High", "InputField"),
                      holder("Big_Low", "InputField"), holder("Big_High", "InputField"),
                      holder("Start", "Button"), holder("Stop", "Button")});
  // The provider is an object of its own beside the panel, not a child of it.
  Json provider{{"name", "VxApiProvider"}, {"components", Json::array({Type("VxApiProvider")})}};
  return Json{{"objects", Json::array({EventSystem(), provider, panel})}};
}
