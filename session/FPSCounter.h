// A frame-rate counter: counts frames and, every `updateInterval` seconds of real time, turns the count
// into frames per second. Created on first request as the persistent object "FPSManager".
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace Virelia::Utility {

class FPSCounter : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  static constexpr bool kCloneable = false;

  // The counter, made on first request.
  static FPSCounter* Instance();

  float updateInterval = 0.5f;  // seconds of real time between two readings
  double lastInterval = 0;      // real time since start at the last reading, seconds
  int frames = 0;
  float fps = 0;  // frames per second at the last reading

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<FPSCounter> _instance;
};

}  // namespace Virelia::Utility
