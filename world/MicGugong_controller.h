// The site behaviour of the palace museum's content: receives the detection clicks of its hotspots (click
// action "Micdetectonclick"). The reveal of its placeholder into the real object belongs to the
// per-location behaviours' own work; here the click handler.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class MicGugong_controller : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { Instance = {}; }
  // The component last created (empty once it is destroyed); used by the click dispatch.
  static inline platform::engine::Handle<MicGugong_controller> Instance;

  // Registers the component type "MicGugong_controller" (idempotent).
  static void RegisterType();

  // "taihedian" opens the panorama "beta" (when the main screen exists), "zhonghedian" plays the clicked
  // content's full-screen video, "baohedian" opens the information panel without navigation; anything
  // else does nothing.
  void detectonclick(const std::string& args, platform::engine::SceneObject* handle);

  void Awake() override;
};
