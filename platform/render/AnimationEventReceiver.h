// Implemented by components that take animation events: the animator calls OnAnimationEvent on every
// enabled component of its object that implements it when playback passes an event's time.
#pragma once

#include "platform/render/AnimationClip.h"

namespace platform::render {

class AnimationEventReceiver {
 public:
  virtual void OnAnimationEvent(const AnimationEvent& event) = 0;

 protected:
  ~AnimationEventReceiver() = default;
};

}  // namespace platform::render
