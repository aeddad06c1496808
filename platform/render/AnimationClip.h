// An animation clip: its name, length, looping and the events placed on its time line (a function name
// called with parameters when playback passes the event's time). Shared (std::shared_ptr). Main thread.
#pragma once

#include <string>
#include <vector>

namespace platform::render {

struct AnimationEvent {
  // Seconds from the clip's start.
  float time = 0.0f;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  AnimationClip(std::string clipName, float lengthSeconds, bool looping = false)
      : name(std::move(clipName)), length(lengthSeconds), loop(looping) {}

  std::string name;
  // Seconds.
  float length = 1.0f;
  bool loop = false;

  // Adds an event (kept sorted by time).
  void AddEvent(const AnimationEvent& event);
  const std::vector<AnimationEvent>& events() const { return events_; }
  void SetEvents(std::vector<AnimationEvent> events);

 private:
  std::vector<AnimationEvent> events_;
};

}  // namespace platform::render
