// The yaw check of automatic scans. Here only the reference it compares against: the device yaw of the
// last localisation request whose answer the cloud client accepted; the check itself comes with the
// automatic scans.
//
// Threads: main thread.
#pragma once

class AngleYawJudger {
 public:
  AngleYawJudger() = delete;
  static inline double yaw_old = 0.0;  // degrees; 0 until the first accepted answer
};
