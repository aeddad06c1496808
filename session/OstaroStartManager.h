// The only component of the start scene: it puts the fade-in overlay on the screen when it is created,
// loads the AR scene "Trevane" additively when it starts, and when that load completes merges the start
// scene into the AR scene, so that from then on the app runs as one scene.
//
// Threads: main thread.
#pragma once

#include <memory>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class UIFadeIn;

class OstaroStartManager : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { IS_FadeIN = kInitialIsFadeIn; }
  static constexpr bool kCloneable = false;
  static constexpr const char* kArSceneName = "Trevane";

  static constexpr bool kInitialIsFadeIn = true;
  static inline bool IS_FadeIN = kInitialIsFadeIn;  // no operation reads it
  static constexpr float k_FadingInScene = 2.0f;
  static constexpr float k_FadingInMax = 4.0f;

  std::shared_ptr<platform::engine::AsyncOperation> scene_operation;
  float fadeInTimer = 0;  // no operation reads it
  // The overlay; set in the scene, or instantiated from its template at creation.
  platform::engine::Handle<UIFadeIn> fadeInUI;

  // cos((clamp(elapsed, 0, duration) / duration - 1) * pi/2): 0 at 0, rising to 1 at `duration`.
  static float _CosineLerp(float elapsed, float duration);

  void Awake() override;
  void Start() override;

 private:
  // The one completion handler: merges loaded scene 0 (the start scene) into scene 1 (the AR scene).
  static void OnArSceneLoaded(platform::engine::AsyncOperation& operation);
};
