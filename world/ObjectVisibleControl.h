// The region marker on content objects: every frame while the virtual-world camera object exists and is
// active, reports through the class-wide callback whether the camera is within `visibleRange` of the
// marker, measured horizontally (the camera taken at the marker's own height), together with the marker's
// region name. With no callback installed the report is dropped.
//
// Threads: main thread (per-frame update; the callback runs inside it).
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

class ObjectVisibleControl : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { callback = {}; }
  // Called with (in range, the marker's region name); set by the session manager when it is created.
  static inline std::function<void(bool inRange, const std::string& type)> callback;

  // Registers the component type "ObjectVisibleControl" with its fields "visibleRange" and "type"
  // (idempotent).
  static void RegisterType();

  void Update() override;

  float visibleRange = 20.0f;  // metres; a distance equal to it is in range
  std::string type;            // the region name reported
};
