/*
 * Keeps one plane view alive and gives each newly reported ARPlane its own visualiser object under
 * that view. Instance finds or builds the view, after making sure both templates are in the
 * engine's registry. From then on the work is in Update, which refills newPlanes from the SDK and
 * hands each plane to one copy of the plane template. Only Instance stores a controller in
 * m_instance, so one that enters a scene as data is not found through it.
 */
#include "session/TrevanePlaneController.h"

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;

// Each path is checked on its own, so an app can supply one template and still get the built-in
// other. Update calls this as well as Instance, because a controller created from scene data may
// run without Instance having been called.
void TrevanePlaneController::EnsureTemplates() {
  platform::engine::TemplateRegistry& templates = Engine::Current().templates();
  if (!templates.Has(kTemplatePath)) {
    templates.Register(kTemplatePath, [](SceneObject& root) { root.AddComponent<TrevanePlaneController>(); });
  }
  if (!templates.Has(kPlaneTemplatePath)) {
    templates.Register(kPlaneTemplatePath, [](SceneObject& root) {
      root.AddComponent<platform::render::MeshFilter>();
      auto& renderer = root.AddComponent<platform::render::MeshRenderer>();
      renderer.SetSharedMaterial(std::make_shared<platform::render::Material>("Unlit/Transparent"));
      root.AddComponent<Common::TrackedPlaneVisualizer>();
    });
  }
}

// Returns null when the view cannot be built. m_instance is then left unset, so the next call
// tries again.
TrevanePlaneController* TrevanePlaneController::Instance() {
  if (TrevanePlaneController* existing = m_instance.get()) return existing;
  EnsureTemplates();
  Handle<SceneObject> view = Engine::Current().templates().Instantiate(kTemplatePath);
  if (!view) return nullptr;
  auto* controller = view->GetComponent<TrevanePlaneController>();
  if (controller == nullptr) {
    VireLog::LogError(std::string("TrevanePlaneController: the template ") + kTemplatePath +
                      " has no plane controller");
    // Without this the useless copy would stay in the scene, and every further call would add
    // another.
    SceneObject::Destroy(view.get());
    return nullptr;
  }
  DontDestroyOnLoad(view.get());
  m_instance = Handle<TrevanePlaneController>(controller);
  return controller;
}

// Update parents its copies to this object's transform, which is why one switch covers them all.
void TrevanePlaneController::ShowPlane(bool show) {
  gameObject().SetActive(show);
}

void TrevanePlaneController::Update() {
  // Cleared ahead of the status check, so NewPlanes() is empty while the session is not running
  // instead of repeating old planes.
  newPlanes.clear();
  // Before the session runs there are no planes; asking anyway would log the SDK's closed-session warning
  // every frame while the view waits.
  const OrvaneARSDK::ARSessionStatus status = OrvaneARSDK::ARSession::SessionStatus();
  if (status != OrvaneARSDK::ARSessionStatus::RUNNING && status != OrvaneARSDK::ARSessionStatus::PAUSED)
    return;
  // The NEW filter keeps this to one visualiser per plane; asking for all planes would add another
  // copy for each of them every frame.
  OrvaneARSDK::ARFrame::GetTrackables(newPlanes, OrvaneARSDK::ARTrackableQueryFilter::NEW);
  if (newPlanes.empty()) return;
  EnsureTemplates();
  Handle<SceneObject> planeTemplate = Engine::Current().templates().Get(kPlaneTemplatePath);
  if (!planeTemplate) return;
  for (const std::shared_ptr<OrvaneARSDK::ARPlane>& plane : newPlanes) {
    // A copy of the plane template only: copying the view's own object would copy this controller (which
    // would then add visualisers of its own for every later plane) and every visualiser made so far.
    Handle<SceneObject> copy = Instantiate(*planeTemplate, platform::engine::Vector3(0, 0, 0),
                                           platform::engine::Quaternion::identity(), &transform());
    // A failed copy costs only its own plane; the loop goes on with the others.
    if (!copy) continue;
    if (auto* visualizer = copy->GetComponent<Common::TrackedPlaneVisualizer>()) {
      visualizer->Initialize(plane);
    } else {
      VireLog::LogError(std::string("TrevanePlaneController: the template ") + kPlaneTemplatePath +
                        " has no plane visualizer");
      Destroy(copy.get());
    }
  }
}

void TrevanePlaneController::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("TrevanePlaneController"))
    registry.Register<TrevanePlaneController>("TrevanePlaneController");
}
