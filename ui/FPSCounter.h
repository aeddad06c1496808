// The debug tools' frame-rate label, added to the session manager's object when the build switch showFps
// is 1: it counts frames on the engine's real-time clock, recomputes the rate every half second and draws
// "fps:" with the rate in the top right corner of the screen, red, at font size 50.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class FPSCounter : public platform::engine::Component {
 public:
  float updateInterval = 0.5f;  // seconds of real time between two updates of the shown rate
  double lastInterval = 0;      // real time since start at the last update, seconds
  int frames = 0;               // frames counted since the last update
  float fps = 0;                // the rate shown, frames per second

  void Start() override;
  void Update() override;
  void OnGUI() override;

  // "fps:" followed by the rate with group separators and two decimals ("fps:1,234.50").
  static std::string LabelText(float fps);
};
