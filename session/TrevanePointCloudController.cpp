/*
 * Keeps one point-cloud view alive and switches it on and off. Instance returns the stored
 * controller or builds the view from its template. The built-in template puts the controller, the
 * mesh parts and the visualiser on one root object, so this class has no per-frame work of its own
 * and leaves the drawing to them.
 */
#include "session/TrevanePointCloudController.h"

#include <memory>
#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "sdk/samples/PointcloudVisualizer.h"

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;

// Null means the template could not be instantiated or carries no controller. m_instance stays
// unset in both cases, so a later call starts over.
TrevanePointCloudController* TrevanePointCloudController::Instance() {
  if (TrevanePointCloudController* existing = m_instance.get()) return existing;
  platform::engine::TemplateRegistry& templates = Engine::Current().templates();
  if (!templates.Has(kTemplatePath)) {
    templates.Register(kTemplatePath, [](SceneObject& root) {
      root.AddComponent<TrevanePointCloudController>();
      root.AddComponent<platform::render::MeshFilter>();
      auto& renderer = root.AddComponent<platform::render::MeshRenderer>();
      renderer.SetSharedMaterial(std::make_shared<platform::render::Material>("Unlit/Color"));
      root.AddComponent<Common::PointcloudVisualizer>();
    });
  }
  Handle<SceneObject> view = templates.Instantiate(kTemplatePath);
  if (!view) return nullptr;
  auto* controller = view->GetComponent<TrevanePointCloudController>();
  if (controller == nullptr) {
    VireLog::LogError(std::string("TrevanePointCloudController: the template ") + kTemplatePath +
                      " has no point-cloud controller");
    // The copy already exists at this point; leaving it would add a stray object on every failed
    // call.
    SceneObject::Destroy(view.get());
    return nullptr;
  }
  DontDestroyOnLoad(view.get());
  m_instance = Handle<TrevanePointCloudController>(controller);
  return controller;
}

// Switches the whole object, so the renderer and visualiser beside the controller go with it.
void TrevanePointCloudController::ShowPointCloud(bool show) {
  gameObject().SetActive(show);
}

void TrevanePointCloudController::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("TrevanePointCloudController"))
    registry.Register<TrevanePointCloudController>("TrevanePointCloudController");
}
