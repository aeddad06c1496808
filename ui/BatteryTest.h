// The debug switch page of the settings page ("BatteryTest" tab): toggles for recognition, GPS/LBS, content
// loading, shadows and occlusion. The settings page holds it and runs Init last when it builds itself.
//
// Here only its initialisation entry; the toggles and their bindings belong to the user-interface subsystem
// and are not here yet.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class BatteryTest : public platform::engine::Component {
 public:
  // Binds the page's toggles (not here yet); counts the calls.
  void Init();
  int initCount() const { return initCount_; }

 private:
  int initCount_ = 0;
};
