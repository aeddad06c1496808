// The yaw-check marker on content objects: every frame in which the virtual-world camera stands inside its
// four-point area (the area test of RBCoverBoxControl) it calls the class-wide callback, which runs the yaw
// check. With no callback installed the report is dropped.
//
// Threads: main thread (per-frame update; the callback runs inside it).
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "world/RBCoverBoxControl.h"

class YawJudgerVisibleControl : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { callback = {}; }
  using CoverBox = RBCoverBoxControl::CoverBox;

  // Runs one yaw check; set by the session manager when it is created.
  static inline std::function<void()> callback;

  // Registers the component type "YawJudgerVisibleControl" with its field "coverBox" (idempotent).
  static void RegisterType();
  static bool CheckPoint(const CoverBox& box, const platform::engine::Vector3& position) {
    return RBCoverBoxControl::CheckPoint(box, position);
  }

  // Takes the viewer once.
  void Awake() override;
  void Update() override;

  CoverBox coverBox;
  platform::engine::Handle<platform::engine::SceneObject> viewer;
};
