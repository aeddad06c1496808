/*
 * Presents a base controller's clips with some swapped for others. Setting the base takes its clip
 * list once into pairs of original and replacement, and the other methods work on those pairs, so
 * clips the base gains later do not appear until it is set again.
 */
#include "platform/render/AnimatorOverrideController.h"

namespace platform::render {

AnimatorOverrideController::AnimatorOverrideController(
    std::shared_ptr<RuntimeAnimatorController> controller) {
  SetRuntimeAnimatorController(std::move(controller));
}

void AnimatorOverrideController::SetRuntimeAnimatorController(
    std::shared_ptr<RuntimeAnimatorController> controller) {
  base_ = std::move(controller);
  // Setting a base, even the same one again, drops the overrides made so far.
  overrides_.clear();
  if (!base_) return;
  for (auto& clip : base_->animationClips())
    overrides_.emplace_back(clip, nullptr);
}

std::vector<std::shared_ptr<AnimationClip>> AnimatorOverrideController::animationClips() const {
  std::vector<std::shared_ptr<AnimationClip>> clips;
  for (const auto& [original, replacement] : overrides_)
    clips.push_back(replacement ? replacement : original);
  return clips;
}

std::vector<AnimatorOverrideController::ClipOverride> AnimatorOverrideController::GetOverrides() const {
  return overrides_;
}

void AnimatorOverrideController::ApplyOverrides(const std::vector<ClipOverride>& overrides) {
  for (const auto& [original, replacement] : overrides) {
    for (auto& entry : overrides_) {
      // Originals match by pointer, not by name; a null replacement brings the original back.
      if (entry.first == original) entry.second = replacement;
    }
  }
}

std::shared_ptr<AnimationClip> AnimatorOverrideController::GetOverride(
    const std::string& originalName) const {
  for (const auto& [original, replacement] : overrides_) {
    if (original->name == originalName) return replacement;
  }
  return nullptr;
}

void AnimatorOverrideController::SetOverride(const std::string& originalName,
                                             std::shared_ptr<AnimationClip> clip) {
  for (auto& entry : overrides_) {
    // Sets every pair whose original has this name, whereas GetOverride reports only the first.
    if (entry.first->name == originalName) entry.second = clip;
  }
}

}  // namespace platform::render
