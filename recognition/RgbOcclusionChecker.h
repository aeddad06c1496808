// The occlusion reporter placed on content objects: every frame while the virtual-world camera object
// exists, reports through the class-wide callback whether the camera is nearer than `range` to the
// checker, measured in full 3D (a distance equal to the range is out of range). With no callback installed
// the report is dropped.
//
// Threads: main thread (per-frame update; the callback runs inside it).
#pragma once

#include <functional>

#include "platform/engine/Component.h"

class RgbOcclusionChecker : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { callback = {}; }
  // Called with whether the virtual-world camera is within the checker's range; set by the session
  // manager when it is created.
  static inline std::function<void(bool inRange)> callback;

  // Registers the component type "RgbOcclusionChecker" with its field "range" (idempotent).
  static void RegisterType();

  void Update() override;

  int range = 10;  // metres
};
