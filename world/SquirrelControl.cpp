/*
 * Selects a guide's animation through one whole number. Awake finds the animator and turns
 * animationStr into Animation_Int, and OnEnable passes that number on. The setters and the number
 * keys change only the field, so a new value reaches the animator at the next OnEnable. Clip
 * events come back through OnAnimationEvent.
 */
#include "world/SquirrelControl.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"

void SquirrelControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("SquirrelControl")) return;
  registry.Register<SquirrelControl>("SquirrelControl")
      .Field("animationStr", &SquirrelControl::animationStr)
      .Field("Animation_Int", &SquirrelControl::Animation_Int);
}

SquirrelControl::SquirrelControl(const SquirrelControl& other)
    : Component(other), animationStr(other.animationStr), Animation_Int(other.Animation_Int) {}

void SquirrelControl::Awake() {
  m_Animator = GetComponent<platform::render::Animator>();
  if (m_Animator && m_Animator->runtimeAnimatorController()) {
    overrideController = std::make_shared<platform::render::AnimatorOverrideController>(
        m_Animator->runtimeAnimatorController());
    auto overrides = overrideController->GetOverrides();
    for (const auto& clip : overrideController->animationClips()) {
      if (!clip) continue;
      platform::render::AnimationEvent end;
      // An event placed at the clip's full length marks its end; the clip name travels as the
      // string parameter that OnAnimationEvent hands on.
      end.time = clip->length;
      end.functionName = "OnAnimationComplete";
      end.stringParameter = clip->name;
      clip->AddEvent(end);
    }
    // The list of overrides is read and dropped: the guide plays its own clips.
    overrides.clear();
  }
  // A known word replaces the Animation_Int given by the content; any other text, an empty one
  // included, leaves that number in force.
  if (animationStr == "dazhaohu") {
    Animation_Int = 1;
  } else if (animationStr == "jiangjie") {
    Animation_Int = 2;
  } else if (animationStr == "zhiyin") {
    Animation_Int = 3;
  }
}

void SquirrelControl::OnEnable() {
  if (m_Animator) m_Animator->SetInteger(kParameter, Animation_Int);
}

void SquirrelControl::Update() {
  using platform::engine::KeyCode;
  const auto& input = platform::engine::Engine::Current().input();
  const KeyCode keys[] = {KeyCode::Alpha0, KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3};
  // The index is both the key's position and the value set; with several keys pressed in one frame
  // the highest wins.
  for (int i = 0; i < 4; ++i)
    if (input.GetKeyDown(keys[i])) Animation_Int = i;
}

void SquirrelControl::Hide() {
  gameObject().SetActive(false);
}

void SquirrelControl::OnAnimationComplete(const std::string& clipName) {
  (void)clipName;  // "daiji", "dazhaohu", "jiangjie", "zhiyin" or any other: nothing to do at a clip's end
}

void SquirrelControl::OnAnimationEvent(const platform::render::AnimationEvent& event) {
  if (event.functionName == "OnAnimationComplete") OnAnimationComplete(event.stringParameter);
}
