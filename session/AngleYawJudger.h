// Watches the phone's yaw while the session is Tracking: when it has turned more than 120 degrees away from
// the yaw of the last localisation request whose answer the cloud client accepted, it sets the tracking
// engine's ask-for-a-pose reason to YAW_OUTOFBOUNDARY, so that the coupling component requests a new cloud
// pose at once. The yaw-check markers call update, possibly several times a frame; one check a frame runs.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class AngleYawJudger : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    yaw_old = {};
    _instance = {};
  }
  static constexpr double kMaxYawError = 120.0;  // degrees; strictly more triggers
  static constexpr float kCheckInterval = 1.0f;  // seconds

  // Degrees; 0 until the first accepted answer (written by the cloud localisation client).
  static inline double yaw_old = 0.0;

  // The scene's judge, or nullptr while none exists.
  static AngleYawJudger* Instance() { return _instance.get(); }

  // One yaw check (at most one a frame).
  void update();
  // The yaw error in degrees between two azimuths, each narrowed to single precision: the smaller way round.
  static float YawError(double yawNew, double yawOld);

  float timer = kCheckInterval;  // seconds
  bool has_started = false;      // a check already ran this frame
  // Run statistics (the simulator's summary): engine seconds of the checks that found the turn out of
  // bounds and asked for a new pose.
  std::vector<double> m_OutOfBoundaryTimes;

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<AngleYawJudger> _instance;
  std::int64_t startedFrame_ = -1;  // the frame in which has_started was set
};
