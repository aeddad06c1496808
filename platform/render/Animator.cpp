/*
 * Moves a position through one clip of the controller and calls receivers for the events it
 * crosses. Assigning a controller or enabling the component goes back to the first clip, and Play
 * picks another by name. Update passes the frame time to Advance, which cuts the step at clip ends
 * and hands the stretches to Fire. Parameters are only stored: none of them switches the clip.
 */
#include "platform/render/Animator.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/render/AnimationEventReceiver.h"

namespace platform::render {

void Animator::SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller) {
  controller_ = std::move(controller);
  const auto clips =
      controller_ ? controller_->animationClips() : std::vector<std::shared_ptr<AnimationClip>>{};
  current_ = clips.empty() ? nullptr : clips.front();
  time_ = 0.0f;
  loops_ = 0;
}

int Animator::GetInteger(const std::string& name) const {
  const auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

float Animator::GetFloat(const std::string& name) const {
  const auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::GetBool(const std::string& name) const {
  const auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  const auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}

bool Animator::Play(const std::string& stateName, float normalizedTime) {
  if (!controller_) return false;
  // With an override controller this list holds the replacements, so a replaced clip is found by
  // its replacement's name. A failed search leaves playback as it was.
  for (auto& clip : controller_->animationClips()) {
    if (clip && clip->name == stateName) {
      current_ = clip;
      time_ = std::clamp(normalizedTime, 0.0f, 1.0f) * clip->length;
      loops_ = 0;
      return true;
    }
  }
  return false;
}

void Animator::Advance(float seconds) {
  if (!current_ || seconds <= 0.0f) return;
  const float length = current_->length;
  // With a looping clip of length 2 at time 1.5, a step of 3 fires (1.5, 2], then time 0 and (0,
  // 2], then time 0 and (0, 0.5]. It ends at 0.5 with two more loops counted.
  float remaining = seconds * speed;
  // Walk pass by pass so that a long step through a looping clip fires each pass's events once.
  while (remaining > 0.0f) {
    const float from = time_;
    // A pass of length 0 would use up none of `remaining`, and a looping clip would never leave
    // the loop.
    if (length <= 0.0f) {
      Fire(-1.0f, 0.0f);
      ++loops_;
      return;
    }
    const float to = from + remaining;
    if (to < length) {
      Fire(from, to);
      time_ = to;
      return;
    }
    Fire(from, length);
    ++loops_;
    remaining = to - length;
    if (!current_->loop) {
      time_ = length;
      return;
    }
    time_ = 0.0f;
    // An event at time 0 of the next pass fires as playback enters it.
    if (remaining > 0.0f) Fire(-1.0f, 0.0f);
  }
}

void Animator::Fire(float from, float to) {
  // Copy: a receiver may change the clip's events.
  const std::vector<AnimationEvent> events = current_->events();
  for (const AnimationEvent& e : events) {
    // `from` is excluded and `to` included, so an event where two steps meet fires once; a `from`
    // of -1 lets time 0 in.
    if (!(e.time > from && e.time <= to)) continue;
    for (platform::engine::Component* c : gameObject().components()) {
      auto* receiver = dynamic_cast<AnimationEventReceiver*>(c);
      if (!receiver || !c->enabled()) continue;
      if (auto* engine = platform::engine::Engine::CurrentOrNull()) {
        engine->SafeCall("OnAnimationEvent", [&] { receiver->OnAnimationEvent(e); });
      } else {
        receiver->OnAnimationEvent(e);
      }
    }
  }
}

void Animator::OnEnable() {
  // Enabling restarts the default state.
  if (controller_) SetRuntimeAnimatorController(controller_);
}

void Animator::Update() {
  if (auto* engine = platform::engine::Engine::CurrentOrNull()) Advance(engine->clock().deltaTime());
}

}  // namespace platform::render
