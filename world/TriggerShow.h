// Near and far variants of a model: the far one shows until the virtual-world camera enters the object's
// trigger volume, then the near one; when the camera (tagged "Camera") leaves, the far one comes back. The
// camera object needs a collider the physics reports to the trigger, and the tag; both are scene data.
//
// Threads: main thread (trigger notifications come after the fixed physics step).
#pragma once

#include "platform/engine/Component.h"
#include "platform/physics/PhysicsListener.h"
#include "world/ContentRef.h"

class TriggerShow : public platform::engine::Component, public platform::physics::PhysicsListener {
 public:
  // Registers the component type "TriggerShow" with its content fields (idempotent).
  static void RegisterType();

  ContentRef go_Far;
  ContentRef go_Near;

  // True while the near variant is shown (the camera is inside).
  bool nearShown() const { return near_; }

  void Start() override;
  void OnTriggerEnter(platform::physics::Collider& other) override;
  void OnTriggerExit(platform::physics::Collider& other) override;

 private:
  void ShowNear(bool near);
  bool near_ = false;
};
