// The animated guide of a site's content (a squirrel): its animator plays idle (0), greeting (1), explaining
// (2) or pointing the way (3) by the whole-number parameter "Animation_Int", which is set each time the guide
// is enabled; the content's `animationStr` picks the start value. Every clip of the animator's controller
// gets an end-of-clip event "OnAnimationComplete" (which has no effect). Keys 0-3 set the value for testing.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/render/AnimationEventReceiver.h"
#include "platform/render/Animator.h"
#include "platform/render/AnimatorOverrideController.h"

class SquirrelControl : public platform::engine::Component, public platform::render::AnimationEventReceiver {
 public:
  static constexpr const char* kParameter = "Animation_Int";

  // Registers the component type "SquirrelControl" with its content fields (idempotent).
  static void RegisterType();

  std::string animationStr;
  platform::render::Animator* m_Animator = nullptr;
  std::shared_ptr<platform::render::AnimatorOverrideController> overrideController;
  int Animation_Int = 0;

  SquirrelControl() = default;
  // A copy finds its own animator when it wakes.
  SquirrelControl(const SquirrelControl& other);

  void SetSquirreDaiji() { Animation_Int = 0; }
  void SetSquirreDazhaohu() { Animation_Int = 1; }
  void SetSquirreJiangjie() { Animation_Int = 2; }
  void SetSquirreZhiyin() { Animation_Int = 3; }
  // Deactivates the guide.
  void Hide();
  // End-of-clip handler of every clip; no clip name has an effect.
  void OnAnimationComplete(const std::string& clipName);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnAnimationEvent(const platform::render::AnimationEvent& event) override;
};
