// The site behaviour of the Xiangerlu content: receives the detection clicks of its thumbnails (click
// action "XELdetectonclick"). The reveal of its placeholder belongs to the per-location behaviours' own
// work; here the click handler.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class xiangerlu_controller : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { Instance = {}; }
  // The component last created (empty once it is destroyed); used by the click dispatch.
  static inline platform::engine::Handle<xiangerlu_controller> Instance;

  // Registers the component type "xiangerlu_controller" (idempotent).
  static void RegisterType();

  // Writes "dnv_log: " + args to the on-screen debug log; "suolue1" and "suolue2" play the clicked
  // content's full-screen video; other texts do nothing more.
  void detectonclick(const std::string& args, platform::engine::SceneObject* handle);

  void Awake() override;
};
