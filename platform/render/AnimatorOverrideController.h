// A controller that plays another controller with some clips replaced (original clip -> override clip).
// Main thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/render/RuntimeAnimatorController.h"

namespace platform::render {

class AnimatorOverrideController : public RuntimeAnimatorController {
 public:
  using ClipOverride = std::pair<std::shared_ptr<AnimationClip>, std::shared_ptr<AnimationClip>>;

  AnimatorOverrideController() = default;
  explicit AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> controller);

  const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return base_; }
  void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller);

  // The base controller's clips with the overrides applied (an override of nullptr keeps the original).
  std::vector<std::shared_ptr<AnimationClip>> animationClips() const override;
  int overridesCount() const { return static_cast<int>(overrides_.size()); }
  // One pair per clip of the base controller: (original, override or nullptr).
  std::vector<ClipOverride> GetOverrides() const;
  // Sets overrides by original clip; pairs for clips the base does not have are ignored.
  void ApplyOverrides(const std::vector<ClipOverride>& overrides);
  // The override of the clip named `originalName` (nullptr when none), and setting it.
  std::shared_ptr<AnimationClip> GetOverride(const std::string& originalName) const;
  void SetOverride(const std::string& originalName, std::shared_ptr<AnimationClip> clip);

 private:
  std::shared_ptr<RuntimeAnimatorController> base_;
  std::vector<ClipOverride> overrides_;
};

}  // namespace platform::render
