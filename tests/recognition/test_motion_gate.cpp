// The motion gate on the tracking-engine stand-in: the phone walks at scripted speeds, the SDK's frame pose
// is what the gate measures, once per frame as the orchestrator asks it.
#include <gtest/gtest.h>

#include <string>

#include "recognition/HighLevelController.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/SUInteractiveManager.h"
#include "tests/session/SessionFixture.h"

namespace {

// Walks north along a straight line: `fast` m/s for the first `fastSeconds`, then `slow` m/s, no drift.
std::string Walk(double fast, double fastSeconds, double slow) {
  const double y0 = 3456780;
  const double y1 = y0 + fast * fastSeconds;
  const double y2 = y1 + slow * 20;
  return R"({"engine": {"slamOrigin": {"position": [351200, 3456780, 5.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [351200, )" +
         std::to_string(y0) + R"(, 5.5], "yawDeg": 0}, {"t": )" + std::to_string(fastSeconds) +
         R"(, "position": [351200, )" + std::to_string(y1) + R"(, 5.5], "yawDeg": 0}, {"t": )" +
         std::to_string(fastSeconds + 20) + R"(, "position": [351200, )" + std::to_string(y2) +
         R"(, 5.5], "yawDeg": 0}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0}}})";
}

constexpr int kFrameRate = 30;

// Scenario seconds of the engine stand-in's last frame.
double TruthSeconds() {
  VxStandinFrameTruth truth{};
  VxStandin_GetLastFrameTruth(&truth);
  return truth.scenarioSeconds;
}

class MotionGateTest : public session_test::SessionFixture {
 protected:
  void Open(const std::string& scenario) {
    StartHost();
    LoadEngineScenario(scenario);
    OpenSession();
    Frame();
  }
  // One frame, then the gate's call of that frame.
  int Call() {
    Frame();
    return HighLevelController::Instance()->GetIndicator();
  }
  static HighLevelController& Gate() { return *HighLevelController::Instance(); }
  // Puts the switch in a state its reset undoes.
  static void DirtySwitch() {
    SUInteractiveManager::Instance()->SUIndicator = 2;
    SUInteractiveManager::Instance()->counter3D = 3;
  }
  static bool SwitchWasReset() {
    return SUInteractiveManager::Instance()->SUIndicator == 1 &&
           SUInteractiveManager::Instance()->NUM3D == 99;
  }
};

TEST_F(MotionGateTest, TwelveFastCallsSwitchToFailAndResetRecognition) {
  Open(Walk(0.75, 5, 0.5));
  Gate();  // made at the first frame: its first reading
  auto object = platform::engine::SceneObject::Create("Recognition3D");
  Recognition3DManager& manager = object->AddComponent<Recognition3DManager>();
  DirtySwitch();
  manager.waitClock = 3;
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(Call(), HighLevelController::INDICATOR_PASS) << "call " << i + 1 << " of 12 at 0.75 m/s";
    EXPECT_EQ(Gate().indicatorTmp, HighLevelController::INDICATOR_FAIL)
        << "0.75 m/s is at least the 0.7 threshold while nothing is recorded";
    EXPECT_NEAR(Gate().speed, 0.75, 0.01);
  }
  EXPECT_FALSE(SwitchWasReset()) << "nothing is reset before the indicator changes";
  EXPECT_EQ(Call(), HighLevelController::INDICATOR_FAIL) << "the twelfth fast call switches to fail";
  EXPECT_TRUE(SwitchWasReset()) << "a change of the indicator resets the switch";
  EXPECT_EQ(manager.waitClock, 0) << "... and the 3D driver's wait clock";

  // Back at 0.5 m/s (after the 5 s walk): twelve slow calls switch back, resetting again.
  while (TruthSeconds() < 5.0 - 1e-6)
    Call();
  DirtySwitch();
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(Call(), HighLevelController::INDICATOR_FAIL) << "slow call " << i + 1;
  EXPECT_EQ(Call(), HighLevelController::INDICATOR_PASS) << "twelve calls below 0.7 m/s switch back to pass";
  EXPECT_TRUE(SwitchWasReset()) << "the way back resets recognition too";
}

TEST_F(MotionGateTest, ElevenFastCallsAndASlowOneRestartTheCount) {
  // 11 frames at 0.75 m/s, then 0.5 m/s.
  Open(Walk(0.75, 11.0 / kFrameRate, 0.5));
  Gate();
  for (int i = 0; i < 11; ++i)
    Call();
  EXPECT_EQ(Gate().switchDelayCounter, 11);
  EXPECT_EQ(Call(), HighLevelController::INDICATOR_PASS) << "a slow twelfth call keeps pass";
  EXPECT_NEAR(Gate().speed, 0.5, 0.01);
  EXPECT_EQ(Gate().switchDelayCounter, 0) << "... and restarts the count";
}

TEST_F(MotionGateTest, ARecordedObjectRaisesTheThreshold) {
  Open(Walk(0.75, 5, 0.75));
  Gate();
  auto& sw = *SUInteractiveManager::Instance();
  sw.list3DRecord[0] = true;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Call(), HighLevelController::INDICATOR_PASS);
    EXPECT_EQ(Gate().indicatorTmp, HighLevelController::INDICATOR_PASS)
        << "0.75 m/s is below the 0.8 threshold while a 3D object is recorded";
  }
}

TEST_F(MotionGateTest, TwoReadingsOfOneTimeGiveAFailCandidate) {
  Open(Walk(0.75, 5, 0.5));
  Gate();
  Call();
  EXPECT_EQ(Gate().indicatorTmp, HighLevelController::INDICATOR_FAIL);
  Frame();
  Frame();
  Gate().GetIndicator();
  // The same frame again: the same time stamp and pose.
  EXPECT_EQ(Gate().GetIndicator(), HighLevelController::INDICATOR_PASS);
  EXPECT_EQ(Gate().timeNow, Gate().timePrev);
  EXPECT_TRUE(Gate().speed != Gate().speed) << "0 m over 0 s is not a number";
  EXPECT_EQ(Gate().indicatorTmp, HighLevelController::INDICATOR_FAIL) << "a speed that is not a number fails";
}

TEST_F(MotionGateTest, TheFirstCallMeasuresFromTheCreationReading) {
  Open(Walk(0.75, 5, 0.5));
  Gate();  // created here, reading this frame's pose and time
  Frame();
  Frame();
  Frame();
  Gate().GetIndicator();
  EXPECT_NEAR(Gate().dst, 3 * 0.75 / kFrameRate, 1e-3)
      << "three frames of walking since the creation reading";
  EXPECT_NEAR(Gate().speed, 0.75, 0.01);
  Gate().indicator = HighLevelController::INDICATOR_FAIL;
  Gate().switchDelayCounter = 7;
  DirtySwitch();
  Gate().reset();
  EXPECT_EQ(Gate().indicator, HighLevelController::INDICATOR_PASS);
  EXPECT_EQ(Gate().switchDelayCounter, 0);
  EXPECT_FALSE(SwitchWasReset()) << "the gate's reset does not reset recognition";
}

}  // namespace
