/*
 * Runs the effects of the red-envelope rain and turns clicks on it into draws. OnRainClick makes
 * the rain and the luck-draw effect from templates; Update casts a ray at a click and calls
 * OnLuckyDrawClick when it hits the rain. Delayed calls remove the short-lived effects again.
 * `rain` holds the template, not the copy in the scene, so copies are found by name, and the name
 * constants must match the names the copies carry.
 */
#include "ui/ModelRain.h"

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderComponentTypes.h"
#include "session/VireSessionManager.h"
#include "ui/UITemplates.h"
#include "world/DigitalContentTypes.h"

using platform::engine::EngineObject;
using platform::engine::Handle;
using platform::engine::SceneObject;

void ModelRain::RegisterType() {
  DigitalContentTypes::Register();
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("Camera")) platform::render::RenderComponentTypes::Register();
  if (!registry.HasType("ModelRain")) registry.Register<ModelRain>("ModelRain");
}

void ModelRain::Awake() {
  RegisterType();
  // Invoke is given these names as text, so they must stay the same here and in the Invoke calls
  // below.
  RegisterMethod("Delayed", &ModelRain::Delayed);
  RegisterMethod("DelayedRich", &ModelRain::DelayedRich);
}

void ModelRain::OnYuClick() {
  OnRainClick(0, 4, 2);
}

void ModelRain::OnRainClick(int areaId, int totalDraws, int drawsMade) {
  (void)areaId;
  // Once `rain` is set, further calls do nothing, which prevents a second rain on top of the
  // first.
  if (totalDraws < drawsMade || rain) return;
  rain = UITemplates::Template(kRainTemplatePath);
  if (SceneObject* effect = rain.get()) EngineObject::Instantiate(*effect);
  if (Handle<SceneObject> luckDraw = UITemplates::Template(kLuckDrawTemplatePath))
    EngineObject::Instantiate(*luckDraw);
  Invoke("Delayed", luckDrawTime);
}

void ModelRain::Delayed() {
  if (Handle<SceneObject> luckDraw = SceneObject::Find(kLuckDrawName)) EngineObject::Destroy(luckDraw);
}

void ModelRain::SetRainColliderEnabled(bool on) {
  Handle<SceneObject> copy = SceneObject::Find(kRainName);
  // `rain` can't be used here, since it refers to the template; without a copy in the scene there
  // is nothing to switch.
  if (!copy) return;
  if (auto* collider = copy->GetComponent<platform::physics::Collider>()) collider->SetEnabled(on);
}

void ModelRain::OnLuckyDrawClick(bool prize, const std::string& picture, const std::string& prizeText) {
  (void)picture;
  (void)prizeText;
  // With the collider off, clicks don't hit the rain while the result shows. On the path without a
  // prize, DelayedRich switches it on again after getRichTime.
  if (rain) SetRainColliderEnabled(false);
  if (prize) {
    Handle<SceneObject> panel = UITemplates::Template(kPrizePanelTemplatePath);
    Handle<SceneObject> holder = SceneObject::Find(kPrizePanelHolderName);
    if (!panel) return;
    Handle<SceneObject> copy = EngineObject::Instantiate(*panel);
    if (copy && holder) copy->transform().SetParent(&holder->transform(), false);
    // The panel copy has been made by now; without a holder it stays where it was created, and the
    // error is logged.
    if (!holder)
      VireLog::LogError(std::string("ModelRain: no prize-panel holder \"") + kPrizePanelHolderName + "\"");
    return;
  }
  if (Handle<SceneObject> fireworks = UITemplates::Template(kFireworksTemplatePath))
    EngineObject::Instantiate(*fireworks);
  Invoke("DelayedRich", getRichTime);
}

void ModelRain::DelayedRich() {
  if (Handle<SceneObject> fireworks = SceneObject::Find(kFireworksName)) EngineObject::Destroy(fireworks);
  if (rain) SetRainColliderEnabled(true);
}

void ModelRain::OnDeleteRainClick() {
  // The handle is stored because OnEnterAera shows the same copy again through it.
  hongbaoyu = SceneObject::Find(kRainName);
  if (SceneObject* copy = hongbaoyu.get()) copy->SetActive(false);
}

void ModelRain::OnEnterAera() {
  if (SceneObject* copy = hongbaoyu.get()) copy->SetActive(true);
}

void ModelRain::Update() {
  auto& input = platform::engine::Engine::Current().input();
  // Leaves early so that the ray is cast just in frames where the button goes down.
  if (!input.GetMouseButtonDown(0)) return;
  SceneObject* cameraObject = VireSessionManager::m_VireCamera();
  auto* camera = cameraObject ? cameraObject->GetComponent<platform::render::Camera>() : nullptr;
  if (!camera) return;
  platform::physics::RaycastHit hit;
  if (!platform::physics::Physics::Raycast(camera->ScreenPointToRay(input.mousePosition()), hit,
                                           platform::physics::Physics::kInfinity, ~0))
    return;
  SceneObject* object = hit.gameObject();
  // The object hit must carry the rain's name itself; a hit on a child with another name does not
  // count.
  if (!object || object->name() != kRainName) return;
  VireLog::Log("111111111");
  // A click on the rain is handled as a draw without a prize, so it leads to the fireworks.
  OnLuckyDrawClick(false, "", "");
}
