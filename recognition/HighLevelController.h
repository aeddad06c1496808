// The motion gate: keeps recognition off while the phone moves fast. Each call measures the camera's speed
// since the call before from the tracked SLAM pose, turns it into a pass or fail candidate (the threshold is
// SPEED_STOP while a 3D object is recorded, else SPEED_START) and switches the indicator after SWITCH_DELAY
// consecutive calls with the other candidate, resetting all recognition on every change. The orchestrator
// asks for the indicator once per in-region frame.
//
// Times are 100-ns ticks of the engine's clock (RecognitionClock); poses are the SDK's tracking frame,
// metres.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "sdk/Pose.h"

class HighLevelController {
 public:
  static constexpr int INDICATOR_PASS = 0;
  static constexpr int INDICATOR_FAIL = 1;
  static constexpr double SPEED_START = 0.7;            // m/s, while no 3D object is recorded
  static constexpr double SPEED_STOP = 0.8;             // m/s, while one is
  static constexpr int SWITCH_DELAY = 12;               // calls
  static constexpr std::int64_t NANO_TO_MILL = 10'000;  // ticks per millisecond
  static constexpr std::int64_t MILL_TO_SECOND = 1'000;

  // Restores the class-wide state (a new app run): the next Instance is a fresh gate.
  static void ResetStatics() { _instance.reset(); }
  // The single gate, made on first use (taking the current pose and time as its first reading).
  static HighLevelController* Instance();
  // The gate when it has been made, else none (for observers that must not make it).
  static const HighLevelController* IfCreated() { return _instance.get(); }

  HighLevelController();

  // Measures, updates and answers the indicator (0 pass, 1 fail).
  int GetIndicator();
  // Pass, with the debounce count cleared; recognition is not reset.
  void reset();

  OrvaneARSDK::Pose PoseNow;
  OrvaneARSDK::Pose PosePrev;
  std::int64_t timeNow = 0;   // ticks
  std::int64_t timePrev = 0;  // ticks
  float dst = 0.0f;           // metres
  double speed = 0.0;         // metres per second
  int indicator = INDICATOR_PASS;
  int indicatorTmp = INDICATOR_PASS;
  int switchDelayCounter = 0;

 private:
  // The current SLAM camera pose into `pose`; false (logged) when it cannot be read.
  static bool ReadPose(OrvaneARSDK::Pose& pose);
  // Everything recognition shows and counts back to its start.
  static void ResetRecognition();

  static inline std::unique_ptr<HighLevelController> _instance;
};
