// The debug tools' frame-rate label, added to the session manager's object when the build switch showFps
// is 1. Here its fields; counting and the label come with the debug tools.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class FPSCounter : public platform::engine::Component {
 public:
  float updateInterval = 0.5f;  // seconds of real time between two updates of the shown rate
  double lastInterval = 0;      // real time since start at the last update, seconds
  int frames = 0;               // frames counted since the last update
  float fps = 0;                // the rate shown, frames per second
};
