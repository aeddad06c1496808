// Process-wide state of the tracking-engine stand-in, shared by its four libraries: the scenario,
// the time step, injected statuses, the handle ledger, the install flow and engine selection, the
// plugin's current session, the last coupling record and the last frame's ground truth.
// Thread-safe singleton (main, render and notify threads all reach it).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/native/abi/TrevaneAbi.h"
#include "standins/trevane/VxStandin.h"
#include "standins/trevane/engine/FrameData.h"
#include "standins/trevane/engine/HandleLedger.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standin::trevane {

class StandinSession;

class EngineState {
 public:
  static EngineState& Get();

  std::shared_ptr<const TrevaneScenario> scenario() const;
  void SetScenario(std::shared_ptr<const TrevaneScenario> scenario);
  void Reset();

  // Seconds between frames; 0 means 1 / frameRate of the session's scenario.
  double stepSeconds() const;
  void SetStepSeconds(double seconds);

  void InjectStatus(const std::string& function, int32_t status);
  void ClearInjections();
  // The status injected for the next call of that function, if any (consumed).
  std::optional<int32_t> TakeInjected(const char* function);

  std::optional<std::pair<int32_t, int32_t>> scriptedFrameStates() const;
  void SetScriptedFrameStates(std::optional<std::pair<int32_t, int32_t>> states);

  HandleLedger& ledger() { return ledger_; }

  // Install flow and engine selection.
  int32_t CheckAllAvailableEngines() const;
  int32_t SetEngine(int32_t type);
  int32_t CreatedEngine() const;
  int32_t CheckAvailability() const;
  // One step of the scripted install flow: returns the status, writes the install status.
  int32_t RequestInstall(int32_t* installStatus);
  bool IsInstalled() const;

  // The plugin's current session (SetCurrentSessionHandle) and its handle; released when the session is
  // destroyed.
  void SetCurrentSession(const VxArSession* handle, std::shared_ptr<StandinSession> session);
  std::shared_ptr<StandinSession> currentSession(const VxArSession** handle = nullptr) const;
  void ForgetSession(const StandinSession* session);

  void RecordCoupling(const platform::native::SlamVpsCouplingRecord& record);
  bool LastCoupling(platform::native::SlamVpsCouplingRecord* out) const;
  int64_t couplingCount() const;
  void RecordEntity(int32_t type, int64_t size);
  int64_t EntitySize(int32_t type) const;

  void RecordFrame(std::shared_ptr<const FrameData> frame, const VxStandinFrameTruth& truth);
  // How the sensor of the recent frame with this time stamp was turned from the upright camera (degrees about
  // its optical axis); none for a time stamp of no frame among the last kRecentFrames.
  std::optional<double> SensorTurnAt(int64_t timestampNs) const;
  static constexpr size_t kRecentFrames = 4096;
  bool LastFrameTruth(VxStandinFrameTruth* out) const;
  std::shared_ptr<const FrameData> lastFrame() const;

  void CountNotifyEvent();
  int64_t notifyEventCount() const;
  // Notify events queued and not yet delivered (or dropped), over every session's queue.
  void AddPendingNotify(int64_t delta) { pendingNotify_.fetch_add(delta); }
  int64_t pendingNotify() const { return pendingNotify_.load(); }
  // The order of notify events over every queue, and the hold on their delivery: while held, an event is
  // delivered only once released (its number at most the last released). Any thread, lock-free.
  uint64_t NextNotifySequence() { return notifySequence_.fetch_add(1) + 1; }
  bool MayDeliverNotify(uint64_t sequence) const {
    return !holdNotify_.load() || sequence <= releasedNotify_.load();
  }
  void HoldNotify(bool hold) { holdNotify_.store(hold); }
  void ReleaseNotify() { releasedNotify_.store(notifySequence_.load()); }

 private:
  EngineState();
  void ResetLocked();

  mutable std::mutex mutex_;
  std::shared_ptr<const TrevaneScenario> scenario_;
  double stepSeconds_ = 0;
  std::map<std::string, std::deque<int32_t>, std::less<>> injected_;
  std::optional<std::pair<int32_t, int32_t>> frameStates_;
  HandleLedger ledger_;
  size_t installStep_ = 0;
  bool installed_ = true;
  int32_t createdEngine_ = platform::native::kEngineOrvaneTrevane;
  std::weak_ptr<StandinSession> currentSession_;
  const VxArSession* currentHandle_ = nullptr;
  std::optional<platform::native::SlamVpsCouplingRecord> lastCoupling_;
  int64_t couplingCount_ = 0;
  std::map<int32_t, int64_t> entitySizes_;
  std::optional<VxStandinFrameTruth> lastTruth_;
  std::shared_ptr<const FrameData> lastFrame_;
  std::deque<std::pair<int64_t, double>> recentTurns_;  // time stamp, sensor turn; oldest first
  int64_t notifyEvents_ = 0;
  std::atomic<int64_t> pendingNotify_{0};
  std::atomic<uint64_t> notifySequence_{0};
  std::atomic<uint64_t> releasedNotify_{0};
  std::atomic<bool> holdNotify_{false};
};

}  // namespace standin::trevane
