/*
 * Shifts the last pose and tick into the previous slot, takes a new pair and derives the speed
 * between the two. That speed gives a raw candidate, and a counter of disagreeing calls decides
 * when the published indicator follows it. A change in either direction clears the 3D library's
 * setup, the 3D manager and the 2D/3D switch, so recognition starts over.
 */
#include "recognition/HighLevelController.h"

#include <exception>
#include <string>

#include "foundation/VireLog.h"
#include "recognition/Recognition3DAPI.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/RecognitionClock.h"
#include "recognition/SUInteractiveManager.h"
#include "sdk/ARFrame.h"

HighLevelController* HighLevelController::Instance() {
  if (!_instance) _instance = std::make_unique<HighLevelController>();
  return _instance.get();
}

HighLevelController::HighLevelController() {
  timeNow = RecognitionClock::NowTicks();
  if (!ReadPose(PoseNow)) PoseNow.rotation = {0, 0, 0, 0};  // a failed first reading leaves the pose zero
}

bool HighLevelController::ReadPose(OrvaneARSDK::Pose& pose) {
  try {
    pose = OrvaneARSDK::ARFrame::GetPose();
    return true;
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("HighLevelController GetPose error: ") + e.what());
    return false;
  }
}

int HighLevelController::GetIndicator() {
  PosePrev = PoseNow;
  timePrev = timeNow;
  OrvaneARSDK::Pose pose;
  // A failed read leaves both pairs equal, so a pose that cannot be read counts towards fail.
  if (ReadPose(pose)) {
    PoseNow = pose;
    timeNow = RecognitionClock::NowTicks();
  }

  const auto d = PoseNow.position - PosePrev.position;
  // Example: 0.03 m over 330,000 ticks (33 ms) gives 0.03 / 330,000 * 10,000 * 1,000, about 0.91
  // m/s, which fails under either threshold.
  dst = d.magnitude();
  // Two readings of one time give 0/0 or x/0: not a number or infinite, both a fail candidate below.
  speed = static_cast<double>(dst) / static_cast<double>(timeNow - timePrev) * NANO_TO_MILL * MILL_TO_SECOND;

  // The gap between the thresholds steadies the gate: 0.75 m/s passes while a 3D object is
  // recorded and fails otherwise.
  const double threshold = SUInteractiveManager::Instance()->Have3DObject() ? SPEED_STOP : SPEED_START;
  indicatorTmp = speed < threshold ? INDICATOR_PASS : INDICATOR_FAIL;

  if (indicatorTmp == indicator) {
    // One agreeing call discards the count, so 11 differing calls followed by one agreeing call
    // change nothing.
    switchDelayCounter = 0;
  } else if (++switchDelayCounter >= SWITCH_DELAY) {
    indicator = indicatorTmp;
    switchDelayCounter = 0;
    VireLog::Log("HighLevelController indicator " + std::to_string(indicator) + " speed " +
                 std::to_string(speed));
    ResetRecognition();
  }
  return indicator;
}

void HighLevelController::ResetRecognition() {
  if (Recognition3DAPI* api = Recognition3DAPI::GetInstance()) api->DisableConfigReco3D();
  Recognition3DManager* manager = Recognition3DManager::Instance();
  if (manager) {
    manager->ClearObjects();
    manager->waitEffectControl.reset(*manager);
  }
  SUInteractiveManager::Instance()->reset();
  if (manager) manager->resetWaitClock();
}

void HighLevelController::reset() {
  // The stored pose and time stay, so the next measurement averages the speed since the last
  // reading, however old.
  indicator = INDICATOR_PASS;
  switchDelayCounter = 0;
}
