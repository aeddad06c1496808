/*
 * Keeps the engine's shared state in one lazily created object and guards the members used here
 * with a single mutex. Setters and Record calls store values under that lock; getters copy them
 * out, so a caller works on a snapshot that later changes don't touch. The scenario drives the
 * install flow: RequestInstall walks its steps and updates the installed flag that
 * CheckAvailability reads. The current session is held weakly, so this state never prolongs its
 * life.
 */
#include "standins/trevane/engine/EngineState.h"

#include "standins/trevane/engine/StandinSession.h"

namespace standin::trevane {

using namespace platform::native;

EngineState& EngineState::Get() {
  // Process-wide: the engine's one state, as the library's own; VxStandin_Reset puts a visit's part of it
  // back.
  static EngineState* state = new EngineState();  // lives until exit; threads may still reach it
  return *state;
}

EngineState::EngineState() {
  // No lock is taken: the object is still under construction inside Get's static initialiser, so
  // no other thread can hold it.
  ResetLocked();
}

// Callers other than the constructor must hold mutex_, which isn't recursive. The handle ledger,
// current session and notify counters are left as they are, so they carry on across a Reset.
void EngineState::ResetLocked() {
  scenario_ = TrevaneScenario::Default();
  stepSeconds_ = 0;
  injected_.clear();
  frameStates_.reset();
  installStep_ = 0;
  // A script whose first step has both values 0 starts out installed; a first step of status 0 and
  // install status 1 starts out not installed. The step list must not be empty.
  installed_ = scenario_->install.front().status == 0 && scenario_->install.front().installStatus == 0;
  createdEngine_ = kEngineOrvaneTrevane;
  lastCoupling_.reset();
  couplingCount_ = 0;
  entitySizes_.clear();
  lastTruth_.reset();
  lastFrame_.reset();
  recentTurns_.clear();
}

void EngineState::Reset() {
  std::lock_guard lock(mutex_);
  ResetLocked();
}

std::shared_ptr<const TrevaneScenario> EngineState::scenario() const {
  std::lock_guard lock(mutex_);
  return scenario_;
}

// Restarts the install flow, but keeps injected statuses, the created engine and recorded frames.
// Holders of the previous scenario keep it alive through their own pointer.
void EngineState::SetScenario(std::shared_ptr<const TrevaneScenario> scenario) {
  std::lock_guard lock(mutex_);
  scenario_ = std::move(scenario);
  installStep_ = 0;
  installed_ = scenario_->install.front().status == 0 && scenario_->install.front().installStatus == 0;
}

double EngineState::stepSeconds() const {
  std::lock_guard lock(mutex_);
  return stepSeconds_;
}

void EngineState::SetStepSeconds(double seconds) {
  std::lock_guard lock(mutex_);
  // Zero, negative and NaN input all end up as 0, since none compares greater than 0.
  stepSeconds_ = seconds > 0 ? seconds : 0;
}

void EngineState::InjectStatus(const std::string& function, int32_t status) {
  std::lock_guard lock(mutex_);
  injected_[function].push_back(status);
}

void EngineState::ClearInjections() {
  std::lock_guard lock(mutex_);
  injected_.clear();
}

std::optional<int32_t> EngineState::TakeInjected(const char* function) {
  std::lock_guard lock(mutex_);
  auto it = injected_.find(std::string_view(function));
  // A drained queue stays in the map, hence the second test. Injecting 5 then 7 yields 5, 7, then
  // nothing.
  if (it == injected_.end() || it->second.empty()) return std::nullopt;
  const int32_t status = it->second.front();
  it->second.pop_front();
  return status;
}

std::optional<std::pair<int32_t, int32_t>> EngineState::scriptedFrameStates() const {
  std::lock_guard lock(mutex_);
  return frameStates_;
}

void EngineState::SetScriptedFrameStates(std::optional<std::pair<int32_t, int32_t>> states) {
  std::lock_guard lock(mutex_);
  frameStates_ = states;
}

int32_t EngineState::CheckAllAvailableEngines() const {
  std::lock_guard lock(mutex_);
  return scenario_->availableEngines;
}

int32_t EngineState::SetEngine(int32_t type) {
  std::lock_guard lock(mutex_);
  // Only the maker's engine exists; asking for anything else selects none.
  createdEngine_ =
      (type == kEngineOrvaneTrevane && (scenario_->availableEngines & kEngineOrvaneTrevane)) ? type : 0;
  return createdEngine_;
}

int32_t EngineState::CreatedEngine() const {
  std::lock_guard lock(mutex_);
  return createdEngine_;
}

int32_t EngineState::CheckAvailability() const {
  std::lock_guard lock(mutex_);
  // Tested before the install flag, so a scenario without this engine reports unsupported even
  // when installed_ is true.
  if ((scenario_->availableEngines & kEngineOrvaneTrevane) == 0)
    return 100;  // UNSUPPORTED_DEVICE_NOT_CAPABLE
  return installed_ ? scenario_->availability : kAvailabilitySupportedNotInstalled;
}

int32_t EngineState::RequestInstall(int32_t* installStatus) {
  std::lock_guard lock(mutex_);
  const auto& steps = scenario_->install;
  // The last step repeats: with three steps, calls use indexes 0, 1, 2, 2.
  const TrevaneScenario::InstallStep step = steps[std::min(installStep_, steps.size() - 1)];
  // Advances before the status is examined, so a failing step is used up and the next call moves
  // on.
  if (installStep_ + 1 < steps.size()) ++installStep_;
  // On failure the caller's installStatus is left unwritten.
  if (step.status != 0) return step.status;
  if (installStatus != nullptr) *installStatus = step.installStatus;
  if (step.installStatus == kInstallStatusInstalled) installed_ = true;
  return VXAR_SUCCESS;
}

bool EngineState::IsInstalled() const {
  std::lock_guard lock(mutex_);
  return installed_;
}

void EngineState::SetCurrentSession(const VxArSession* handle, std::shared_ptr<StandinSession> session) {
  std::lock_guard lock(mutex_);
  currentSession_ = session;
  currentHandle_ = session ? handle : nullptr;
}

std::shared_ptr<StandinSession> EngineState::currentSession(const VxArSession** handle) const {
  std::lock_guard lock(mutex_);
  auto session = currentSession_.lock();
  // An expired session yields a null handle too, so a stale handle is never paired with no
  // session.
  if (handle != nullptr) *handle = session ? currentHandle_ : nullptr;
  return session;
}

void EngineState::ForgetSession(const StandinSession* session) {
  std::lock_guard lock(mutex_);
  auto current = currentSession_.lock();
  // During destruction by the last owner, lock() already gives null, so an expired reference is
  // cleared as well. A different live session stays current.
  if (!current || current.get() == session) {
    currentSession_.reset();
    currentHandle_ = nullptr;
  }
}

void EngineState::RecordCoupling(const SlamVpsCouplingRecord& record) {
  std::lock_guard lock(mutex_);
  lastCoupling_ = record;
  ++couplingCount_;
}

bool EngineState::LastCoupling(SlamVpsCouplingRecord* out) const {
  std::lock_guard lock(mutex_);
  if (!lastCoupling_) return false;
  if (out != nullptr) *out = *lastCoupling_;
  return true;
}

int64_t EngineState::couplingCount() const {
  std::lock_guard lock(mutex_);
  return couplingCount_;
}

void EngineState::RecordEntity(int32_t type, int64_t size) {
  std::lock_guard lock(mutex_);
  entitySizes_[type] = size;
}

int64_t EngineState::EntitySize(int32_t type) const {
  std::lock_guard lock(mutex_);
  auto it = entitySizes_.find(type);
  // An unrecorded type and a recorded size of 0 look the same to the caller.
  return it == entitySizes_.end() ? 0 : it->second;
}

void EngineState::RecordFrame(std::shared_ptr<const FrameData> frame, const VxStandinFrameTruth& truth) {
  std::lock_guard lock(mutex_);
  // Must read the frame before the move below empties the pointer; frame must not be null.
  recentTurns_.emplace_back(frame->timestampNs, frame->sensorTurnDegrees);
  if (recentTurns_.size() > kRecentFrames) recentTurns_.pop_front();
  lastFrame_ = std::move(frame);
  lastTruth_ = truth;
}

// If two recorded frames share a time stamp, the later one answers.
std::optional<double> EngineState::SensorTurnAt(int64_t timestampNs) const {
  std::lock_guard lock(mutex_);
  // Newest first: a request names a frame of the last few seconds.
  for (auto it = recentTurns_.rbegin(); it != recentTurns_.rend(); ++it)
    if (it->first == timestampNs) return it->second;
  return std::nullopt;
}

std::shared_ptr<const FrameData> EngineState::lastFrame() const {
  std::lock_guard lock(mutex_);
  return lastFrame_;
}

bool EngineState::LastFrameTruth(VxStandinFrameTruth* out) const {
  std::lock_guard lock(mutex_);
  if (!lastTruth_) return false;
  if (out != nullptr) *out = *lastTruth_;
  return true;
}

void EngineState::CountNotifyEvent() {
  std::lock_guard lock(mutex_);
  ++notifyEvents_;
}

int64_t EngineState::notifyEventCount() const {
  std::lock_guard lock(mutex_);
  return notifyEvents_;
}

}  // namespace standin::trevane
