// A demonstration: moves the object along a looped waypoint route at `WKspeed` metres a second, facing along
// the route.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/WaypointCircuit.h"
#include "world/ContentRef.h"

class Follow : public platform::engine::Component {
 public:
  // Registers the component type "Follow" with its content fields, and the route's (idempotent).
  static void RegisterType();

  ContentRef circuit;  // the object of the route component
  float dis = 0.0f;    // metres travelled
  float WKspeed = 0.0f;

  void Start() override;
  void Update() override;
};
