// The stand-in's control API (VxStandin_*), exported by the engine library.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "standins/trevane/VxStandin.h"
#include "standins/trevane/engine/CallerTime.h"
#include "standins/trevane/engine/EngineState.h"
#include "standins/trevane/engine/NdkObjects.h"
#include "standins/trevane/engine/NotifyQueue.h"
#include "standins/trevane/engine/PluginBridge.h"
#include "standins/trevane/engine/VideoSource.h"

#include <cstring>

using namespace standin::trevane;

namespace {

// Process-wide: each thread's last error, as errno is.
thread_local std::string g_lastError;

// Keeps the message for the calling thread and returns -1, so that a caller can fail in one
// statement.
int32_t Fail(std::string message) {
  g_lastError = std::move(message);
  return -1;
}

// Either output may be null and is then skipped; the rotation is written in the order x, y, z, w.
void CopyPose(const Rigid& pose, double* position, double* rotation) {
  if (position != nullptr) {
    position[0] = pose.t.x;
    position[1] = pose.t.y;
    position[2] = pose.t.z;
  }
  if (rotation != nullptr) {
    rotation[0] = pose.q.x;
    rotation[1] = pose.q.y;
    rotation[2] = pose.q.z;
    rotation[3] = pose.q.w;
  }
}

}  // namespace

extern "C" {

// Parse() finishes before SetScenario() is called, so text that it throws on leaves the engine's
// present scenario in place.
int32_t VxStandin_LoadScenarioJson(const char* jsonText) {
  g_lastError.clear();
  if (jsonText == nullptr) return Fail("no scenario text");
  try {
    EngineState::Get().SetScenario(TrevaneScenario::Parse(jsonText));
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

int32_t VxStandin_LoadScenarioFile(const char* path) {
  g_lastError.clear();
  if (path == nullptr) return Fail("no scenario path");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(std::string("cannot read scenario file ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  // The JSON loader does the parsing and sets the error, so both ways of loading report bad text
  // alike.
  return VxStandin_LoadScenarioJson(content.c_str());
}

// The pointer is into the calling thread's own string: copy the text before that thread loads
// another scenario, which clears or replaces it.
const char* VxStandin_LastError(void) {
  return g_lastError.c_str();
}

// The engine is reset before the ledger's faults are cleared, so faults counted during that reset
// do not survive it. Releasing the hold goes through the API function because that also wakes the
// notify queues.
void VxStandin_Reset(void) {
  EngineState::Get().Reset();
  VxStandin_HoldNotifyEvents(0);
  EngineState::Get().ledger().ClearFaults();
  EngineState::Get().ledger().Purge();
  standin::trevane::video::Reset();
  standin::trevane::plugin::Reset();
}

void VxStandin_SetStepSeconds(double seconds) {
  EngineState::Get().SetStepSeconds(seconds);
}

// The name is the one an API function passes to VX_INJECTED, such as "VxArSession_update"; a null
// name is ignored.
void VxStandin_InjectStatus(const char* functionName, int32_t status) {
  if (functionName != nullptr) EngineState::Get().InjectStatus(functionName, status);
}

void VxStandin_ClearInjectedStatuses(void) {
  EngineState::Get().ClearInjections();
}

void VxStandin_SetFrameStates(int32_t mappingState, int32_t alignState) {
  EngineState::Get().SetScriptedFrameStates(std::pair{mappingState, alignState});
}

void VxStandin_ClearFrameStates(void) {
  EngineState::Get().SetScriptedFrameStates(std::nullopt);
}

// Returns 1 when a record was written and 0 when there is none, unlike
// VxStandin_GetLastFrameTruth, where 0 means success.
int32_t VxStandin_GetLastCouplingRecord(platform::native::SlamVpsCouplingRecord* out) {
  return EngineState::Get().LastCoupling(out) ? 1 : 0;
}

int64_t VxStandin_GetCouplingRecordCount(void) {
  return EngineState::Get().couplingCount();
}

int64_t VxStandin_GetEntityDataSize(int32_t type) {
  return EngineState::Get().EntitySize(type);
}

int64_t VxStandin_CountLiveHandles(const char* family) {
  return EngineState::Get().ledger().Count(family != nullptr ? family : "");
}

int64_t VxStandin_CountCallerFaults(void) {
  return EngineState::Get().ledger().faults().Total();
}

int32_t VxStandin_GetCallerFaults(VxStandinCallerFaults* out) {
  if (out == nullptr) return -1;
  // Taken once, so that the total and the single counts come from the same reading.
  const HandleLedger::Faults faults = EngineState::Get().ledger().faults();
  out->total = faults.Total();
  out->staleHandles = faults.staleHandles;
  out->unknownHandles = faults.unknownHandles;
  out->doubleReleases = faults.doubleReleases;
  out->unknownReleases = faults.unknownReleases;
  out->wrongSessions = faults.wrongSessions;
  out->heldPastSession = faults.heldPastSession;
  // One byte is kept back for the terminator; a longer message is cut to fit.
  const size_t n = std::min(faults.last.size(), sizeof out->last - 1);
  std::memcpy(out->last, faults.last.data(), n);
  out->last[n] = '\0';
  return 0;
}

void VxStandin_ClearCallerFaults(void) {
  EngineState::Get().ledger().ClearFaults();
}

int32_t VxStandin_GetLastFrameTruth(VxStandinFrameTruth* out) {
  return EngineState::Get().LastFrameTruth(out) ? 0 : -1;
}

void VxStandin_GroundTruthAt(int64_t timestampNs, double outPosition[3], double outRotationXyzw[4]) {
  const auto scenario = EngineState::Get().scenario();
  // Scenario time is in seconds from its start: a timestamp 1,500,000,000 ns after the start gives
  // t = 1.5.
  const double t = static_cast<double>(timestampNs - scenario->startTimestampNs) / 1e9;
  // The turn is multiplied on the right, so it acts about the pose's own z axis; no turn known for
  // that time counts as 0 degrees.
  const double turn = EngineState::Get().SensorTurnAt(timestampNs).value_or(0.0);
  CopyPose(scenario->GroundTruth(t) * Rigid{Quat::AxisAngle({0, 0, 1}, Radians(turn)), {}}, outPosition,
           outRotationXyzw);
}

int32_t VxStandin_SensorTurnAt(int64_t timestampNs, double* outDegrees) {
  const auto turn = EngineState::Get().SensorTurnAt(timestampNs);
  // With a null output the call still tells whether a turn is known at that time.
  if (!turn) return -1;
  if (outDegrees != nullptr) *outDegrees = *turn;
  return 0;
}

void VxStandin_GetSlamOrigin(double outPosition[3], double outRotationXyzw[4]) {
  CopyPose(EngineState::Get().scenario()->slamOrigin(), outPosition, outRotationXyzw);
}

// Returns the bytes written, or -1 with no frame, no buffer, too little room or no plane data. A
// 640 x 480 picture, for example, needs 640 * 480 * 3 / 2 = 460800 bytes.
int64_t VxStandin_CopyLastCameraImage(int32_t hd, uint8_t* out, int64_t capacity) {
  auto frame = EngineState::Get().lastFrame();
  if (!frame || out == nullptr) return -1;
  const AImage image(hd != 0 ? AImage::Kind::Preview : AImage::Kind::Camera, frame);
  const int64_t size = static_cast<int64_t>(image.width) * image.height * 3 / 2;
  if (capacity < size) return -1;
  uint8_t* luma = nullptr;
  if (image.PlaneData(0, &luma, nullptr) != 0) return -1;
  std::memcpy(out, luma, static_cast<size_t>(size));  // Y and the V/U block are one buffer
  return size;
}

double VxStandin_GetCallingThreadSeconds(void) {
  return CallerTime::Seconds();
}

int64_t VxStandin_GetNotifyEventCount(void) {
  return EngineState::Get().notifyEventCount();
}

int64_t VxStandin_GetPendingNotifyEventCount(void) {
  return EngineState::Get().pendingNotify();
}

// The hold is changed before the wake, so that a woken queue finds the new state.
void VxStandin_HoldNotifyEvents(int32_t hold) {
  EngineState::Get().HoldNotify(hold != 0);
  standin::trevane::NotifyQueue::WakeAll();
}

void VxStandin_ReleaseNotifyEvents(void) {
  EngineState::Get().ReleaseNotify();
  standin::trevane::NotifyQueue::WakeAll();
}

}  // extern "C"
