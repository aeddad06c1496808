// Digital content visible only near the viewer or at certain hours: shows or hides its direct children
// (taken when started) every frame. The range rule compares the horizontal distance (heights ignored) to
// the virtual-world camera with visibleRange (units, metres); the time rule reads the local hour
// (0..23): with isDayActive the children show from visebleEarlyTime to visibleLaterTime inclusive, without
// it up to visebleEarlyTime or from visibleLaterTime on. With both rules on, the time rule decides; the
// children are switched once a frame, to the decision, so rules that disagree never toggle them (which
// would restart their particle effects and animators every frame).
//
// Threads: main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class DigitalVisibleControl : public platform::engine::Component {
 public:
  // Registers "DigitalVisibleControl" with its setting fields (idempotent).
  static void RegisterType();

  float visibleRange = 20;  // metres
  bool RangeControl = false;
  bool TimeControl = false;
  bool isDayActive = true;
  int visebleEarlyTime = 6;   // whole hour
  int visibleLaterTime = 18;  // whole hour
  platform::engine::Handle<platform::engine::SceneObject> viewer;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> children;
  bool inRange = false;  // the last decision

  void Start() override;
  void Update() override;

 private:
  void Apply();
};
