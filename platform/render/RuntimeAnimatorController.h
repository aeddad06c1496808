// What an animator plays: a named controller with its clips (state machines are not modelled: a state is
// a clip of the same name, the first clip is the default state). An override controller derives from it.
// Shared (std::shared_ptr). Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/AnimationClip.h"

namespace platform::render {

class RuntimeAnimatorController {
 public:
  RuntimeAnimatorController() = default;
  explicit RuntimeAnimatorController(std::string controllerName) : name(std::move(controllerName)) {}
  virtual ~RuntimeAnimatorController() = default;

  std::string name;

  // The clips the controller plays (after overrides, for an override controller).
  virtual std::vector<std::shared_ptr<AnimationClip>> animationClips() const { return clips_; }
  void AddClip(std::shared_ptr<AnimationClip> clip) {
    if (clip) clips_.push_back(std::move(clip));
  }

 protected:
  std::vector<std::shared_ptr<AnimationClip>> clips_;
};

}  // namespace platform::render
