/*
 * Keeps a clip's events in ascending time order.
 */
#include "platform/render/AnimationClip.h"

#include <algorithm>

namespace platform::render {

void AnimationClip::AddEvent(const AnimationEvent& event) {
  // upper_bound finds the place after equal times, so a new event at 1 goes behind those already
  // at 1.
  const auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                                   [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, event);
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
  events_ = std::move(events);
  std::stable_sort(events_.begin(), events_.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

}  // namespace platform::render
