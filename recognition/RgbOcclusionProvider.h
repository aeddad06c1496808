// Occlusion of virtual content by people and real objects. Here the class-wide flags and the start and
// stop operations the session reaches; the masks, the depth library and the post-process come with the
// occlusion work.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class RgbOcclusionProvider : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    Active = false;
    checkRgbOcclusionInRange = false;
    _instance = {};
  }
  static constexpr bool kCloneable = false;

  // The provider; on first use creates the object "RgbOcclusionProvider" with the component.
  static RgbOcclusionProvider* Instance();

  static inline bool Active = false;                    // occlusion is running
  static inline bool checkRgbOcclusionInRange = false;  // a checker reported the camera in range

  // Occlusion processing runs; components that must not work while content is occluded (coupling) read it.
  bool rgbOcclusionStarted = false;

  // Switches occlusion on (the occlusion preference with it) and marks its processing running.
  void StartCheckRGBOcclusion();
  // Switches occlusion off (the occlusion preference with it) and marks its processing ended.
  void StopCheckRGBOcclusion();

  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<RgbOcclusionProvider> _instance;
};
