// Starts automatic scans (request type MunualAuto) while the phone is not yet localised: at most one a
// second and only after the previous upload has ended, for at most 30 s of active frames per app run, and
// only while everything a scan needs is ready. When the 30 s are used up it tells the user to scan by hand.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

class AutoVpsScanCom : public platform::engine::Component {
 public:
  static constexpr float kMaxActiveSeconds = 30.0f;
  static constexpr float kScanInterval = 1.0f;  // seconds
  static constexpr int kMaxRequests = 3;        // requests of any type since start
  static constexpr const char* kTimeoutNotice = "预检测超时，请手动点击vps扫描";

  // Whether automatic scanning is active in this frame (recomputed every frame).
  static constexpr bool kInitialActive = true;
  static inline bool active = kInitialActive;

  float m_CouplingTimer = 0;  // seconds until the next scan; 0 so the first active frame scans at once
  std::vector<platform::engine::Vector3> pointList;
  float m_TotalTime = 0;         // seconds spent active; never reset
  std::int32_t m_ScanCount = 0;  // scans started (the simulator's summary)

  // One automatic scan: the session manager's manual-scan entry with MunualAuto.
  void DealOnScan();
  void ResetCouplingTimer() { m_CouplingTimer = kScanInterval; }

  // A new app run (tests).
  static void ResetStatics() { active = kInitialActive; }

  void Update() override;

 private:
  bool IsActive() const;
};
