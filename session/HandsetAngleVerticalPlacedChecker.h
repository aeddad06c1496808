// Measures the handset angle every frame while the session is Ready and the host's location service runs
// (it is stopped while the app is paused): asks the service whether the phone is held vertically
// (tolerance 3 degrees), keeps the answer on the virtual-world camera component and hands the angles to the
// tilt guide while it is shown.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class HandsetAngleVerticalPlacedChecker : public platform::engine::Component {
 public:
  static constexpr float kToleranceDegrees = 3.0f;

  // One check (what Update does while the session is Ready). A missing data provider, host service or
  // camera component raises std::runtime_error.
  void Check();

  void Update() override;
};
