// The world test scene's driver: wires the class-wide relays to the real debug log, message boxes and click
// dispatcher, opens the main screen and reads the configuration, so content can be loaded and clicked
// without an AR session. No component of the app refers to it.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class WorldTest : public platform::engine::Component {
 public:
  // Registers the component type "WorldTest" for scenes made from data (idempotent).
  static void RegisterType();

  void Start() override;
};
