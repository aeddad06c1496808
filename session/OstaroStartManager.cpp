/*
 * Brings up the fade-in overlay, then loads the AR scene beside the start scene and joins the two.
 * Awake secures the overlay, and Start begins the load and leaves a completion callback behind.
 * The callback relies on the scene order, start scene first and AR scene second.
 */
#include "session/OstaroStartManager.h"

#include <algorithm>
#include <cmath>

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "ui/UIFadeIn.h"
#include "ui/UITemplates.h"

using platform::engine::Engine;

// The duration must be above zero, since it is both the upper clamp bound and the divisor. With
// elapsed 1 and duration 2, t is 0.5 and the result is cos(-pi/4), about 0.71.
float OstaroStartManager::_CosineLerp(float elapsed, float duration) {
  constexpr float kHalfPi = 1.5707964f;
  const float t = std::clamp(elapsed, 0.0f, duration) / duration;
  return std::cos((t - 1.0f) * kHalfPi);
}

void OstaroStartManager::Awake() {
  // An overlay already assigned is kept, so no second one is instantiated.
  if (fadeInUI) return;
  UIFadeIn::RegisterType();
  platform::engine::Handle<platform::engine::SceneObject> overlay =
      UITemplates::Instantiate(UIFadeIn::kTemplatePath);
  if (!overlay) {
    VireLog::LogError("OstaroStartManager Awake error: no fade-in template");
    return;
  }
  UIFadeIn* fade = overlay->GetComponent<UIFadeIn>();
  if (fade == nullptr) fade = &overlay->AddComponent<UIFadeIn>();
  fadeInUI = platform::engine::Handle<UIFadeIn>(fade);
}

void OstaroStartManager::Start() {
  scene_operation =
      Engine::Current().scenes().LoadSceneAsync(kArSceneName, platform::engine::LoadSceneMode::Additive);
  if (!scene_operation) return;  // not registered: the scene manager has logged it
  scene_operation->SetAllowSceneActivation(true);
  // The handler is static and captures nothing, so it does not depend on this component still
  // existing.
  scene_operation->OnCompleted(&OstaroStartManager::OnArSceneLoaded);
}

void OstaroStartManager::OnArSceneLoaded(platform::engine::AsyncOperation&) {
  auto& scenes = Engine::Current().scenes();
  if (scenes.sceneCount() < 2) {
    VireLog::LogError("OstaroStartManager: the AR scene is not loaded beside the start scene");
    return;
  }
  scenes.MergeScenes(scenes.GetSceneAt(0), scenes.GetSceneAt(1));
}
