/*
 * Makes the single web view holder from its template on demand and answers the same one while it
 * lives. The component type is registered before the copy is made, and the handle is stored before
 * Init runs. A copy without the component is destroyed, so a later call starts again.
 */
#include "world/WebController.h"

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "world/TemplateCopy.h"

using platform::engine::Handle;

WebController* WebController::Instance() {
  if (WebController* holder = _instance.get()) return holder;
  RegisterType();
  Handle<platform::engine::SceneObject> copy = TemplateCopy::Make(kTemplatePath);
  if (!copy) return nullptr;
  WebController* holder = copy->GetComponent<WebController>();
  if (!holder) {
    VireLog::LogError("WebController Instance error: the template \"WebController\" has no WebController");
    platform::engine::EngineObject::Destroy(copy.get());
    return nullptr;
  }
  _instance = Handle<WebController>(holder);
  holder->Init();
  return holder;
}

void WebController::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("WebController")) return;
  registry.Register<WebController>("WebController").Field("lastUrl", &WebController::lastUrl);
}

void WebController::ResetStatics() {
  _instance = {};
}
