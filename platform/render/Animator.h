// Plays the clips of a controller on the engine's scaled frame time: the current state is a clip (the
// first by default; Play(name) switches), its time advances in Update, and events on its time line are
// sent to the object's AnimationEventReceiver components as playback passes them (an event at the clip's
// length fires when the clip ends). Parameters (int, float, bool, trigger) are stored by name. Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/RuntimeAnimatorController.h"

namespace platform::render {

class Animator : public platform::engine::Component {
 public:
  float speed = 1.0f;

  const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return controller_; }
  // Also restarts at the default state.
  void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller);

  void SetInteger(const std::string& name, int value) { ints_[name] = value; }
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name) { triggers_[name] = true; }
  void ResetTrigger(const std::string& name) { triggers_[name] = false; }
  bool IsTriggerSet(const std::string& name) const;

  // Switches to the clip of that name from its start (normalizedTime 0..1 within it). False when there is
  // no such clip.
  bool Play(const std::string& stateName, float normalizedTime = 0.0f);
  // The clip playing (nullptr without controller or clips).
  std::shared_ptr<AnimationClip> currentClip() const { return current_; }
  // Seconds into the current clip.
  float clipTime() const { return time_; }
  // Times the current clip reached its end (loops count each pass).
  int completedLoops() const { return loops_; }

  // Moves playback by `seconds` (events between the old and new time fire). Update calls it with the frame
  // time.
  void Advance(float seconds);

  void OnEnable() override;
  void Update() override;

 private:
  void Fire(float from, float to);

  std::shared_ptr<RuntimeAnimatorController> controller_;
  std::shared_ptr<AnimationClip> current_;
  float time_ = 0.0f;
  int loops_ = 0;
  std::map<std::string, int> ints_;
  std::map<std::string, float> floats_;
  std::map<std::string, bool> bools_;
  std::map<std::string, bool> triggers_;
};

}  // namespace platform::render
