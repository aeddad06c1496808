// Fireworks of the Bund content at fixed minutes of the local time: the children show while the minute
// modulo `ShowGapInMin` is below `ShowTimeInMin` (with the defaults minutes 0-4, 6-10, ... 54-58) and hide
// in between; before the first window opens they keep the state they were created with. A gap of 0 or less
// would divide by zero: it is refused with a log line and the fireworks stay idle.
//
// Threads: main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class TheBundFireworkControl : public platform::engine::Component {
 public:
  // Registers the component type "TheBundFireworkControl" with its content fields (idempotent).
  static void RegisterType();

  // The last local time read.
  int hour = 0;
  int min = 0;
  int second = 0;
  int ShowTimeInMin = 5;
  int ShowGapInMin = 6;
  bool Running = false;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> children;

  // False once the settings were refused (the fireworks then stay idle).
  bool configured() const { return configured_; }

  void Start() override;
  void Update() override;

 private:
  bool configured_ = true;
};
