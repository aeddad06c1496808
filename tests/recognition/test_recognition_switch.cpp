// The 2D/3D recognition switch fed result by result on the engine's clock: when 3D is entered, how long it
// lasts, the ignore period after it, when a recorded 3D id is forgotten, the persistence count of the
// waiting sign and a reset while in 3D.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/WallClock.h"
#include "recognition/DetectManager.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/SUInteractiveManager.h"
#include "ui/AppStatics.h"

namespace {

using Result = Recognition2DAPI::MultiObjectResult;

// A result holding the given classes, in order.
Result With(std::initializer_list<int> classes) {
  // The position in the list becomes the slot index: With({42, 8}) puts 42 in slot 0 and 8 in slot
  // 1, and the later slots keep what InitMultiObjectResult put there.
  Result r = Recognition2DAPI::InitMultiObjectResult();
  int i = 0;
  for (int c : classes) {
    r.classID[i] = c;
    r.objRects[i] = {10 * i, 20, 30, 40};
    ++i;
  }
  return r;
}

// Feed() runs no frame, so results fed in a row arrive at the same engine time; a test that needs
// time to pass must call Seconds().
class SwitchTest : public ::testing::Test {
 protected:
  // 0.1 s frames: the windows' bounds fall on whole frames.
  SwitchTest() : engine_(Options()) {}
  static platform::engine::EngineOptions Options() {
    platform::engine::EngineOptions o;
    o.frameTime = 0.1;
    return o;
  }
  void SetUp() override {
    AppStatics::ResetAll();
    Reinit();
  }
  // Class 7 stands for 3D ids 1 and 2, class 8 for id 3, class 9 for id 0; 3D ids 0..4; nothing recorded.
  static void Reinit() {
    // reset() empties the mapping and puts NUM3D back to 99, so the table size and the mapping
    // have to be set again after it.
    s().reset();
    DetectManager::Instance()->regionInfoNow.classNum3D = 5;
    s().InitNum3D();
    s().initID({7, 7, 8, 9}, {1, 2, 3, 0});
  }
  void TearDown() override { AppStatics::ResetAll(); }

  static SUInteractiveManager& s() { return *SUInteractiveManager::Instance(); }
  // The count passed is the list's length, so Feed({}) is an empty result. The answer is 1 in 2D
  // and 2 once 3D is entered.
  int Feed(std::initializer_list<int> classes) {
    return s().refresh2D(With(classes), static_cast<int>(classes.size()));
  }
  void Seconds(double seconds) {
    // Adding 0.5 before truncating rounds to the nearest frame, so 4.9 gives 49 frames even if the
    // product lands just under 49.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i)
      engine_.RunFrame();
  }
  // Enters 3D with class 7 (five results with a mapped class, then the sixth).
  void EnterWith7() {
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(Feed({7}), 1) << "result " << i + 1 << " follows fewer than five mapped results";
    ASSERT_EQ(Feed({7}), 2) << "the sixth consecutive result with an unrecorded mapped class enters 3D";
  }

  platform::engine::Engine engine_;
};

TEST_F(SwitchTest, ThreeDIsEnteredOnTheSixthConsecutiveMappedResult) {
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Feed({7}), 1);
  EXPECT_EQ(s().counter3D, 5);
  EXPECT_EQ(Feed({3, 7}), 2) << "an unmapped class beside the mapped one does not stop the entry";
  EXPECT_EQ(s().classID_2D_enter3D, 7);
  EXPECT_EQ(s().counter3D, 0) << "entering 3D clears the count";

  Reinit();
  // If the count survived the unmapped result at 4, the second {42, 8} below would already answer
  // 2.
  for (int i = 0; i < 4; ++i)
    Feed({7});
  EXPECT_EQ(Feed({42}), 1) << "a result without a mapped class";
  EXPECT_EQ(s().counter3D, 0) << "... starts the count again";
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Feed({42, 8}), 1) << "an unmapped class never counts; the mapped one does";
  EXPECT_EQ(Feed({8}), 2);
  EXPECT_EQ(s().classID_2D_enter3D, 8);
}

TEST_F(SwitchTest, ARecordedClassCountsAndANewOneBesideItEntersAtOnce) {
  EnterWith7();
  // The id recorded need not belong to the class that entered: 3D was entered with 7, yet class 8
  // becomes the detected one while 7 and 9 stay unrecorded.
  s().sucessAndQuit3D(3);  // class 8's id recorded
  Seconds(1.0);            // past the ignore period
  EXPECT_EQ(s().checkObjectType(s().idMapping(8)), SUInteractiveManager::OBJECTTYPE_DETECTED_3D);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Feed({8}), 1) << "a recorded class never enters 3D by itself";
  EXPECT_EQ(Feed({8, 9}), 2) << "an unrecorded mapped class after five mapped results enters at once";
  EXPECT_EQ(s().classID_2D_enter3D, 9);
}

TEST_F(SwitchTest, ThreeMappedIdsOfWhichOneIsRecordedTypeAsDetected) {
  s().initID({5, 5, 5}, {0, 1, 2});
  s().list3DRecord[1] = true;
  EXPECT_EQ(s().checkObjectType(s().idMapping(5)), SUInteractiveManager::OBJECTTYPE_DETECTED_3D);
  EXPECT_EQ(s().checkObjectType(s().idMapping(6)), SUInteractiveManager::OBJECTTYPE_NOT_3D)
      << "an unmapped class maps to the single id -1";
  // Id 4 is valid with five 3D ids; the 99 beside it is what spoils the whole list.
  EXPECT_EQ(s().checkObjectType({4, 99}), SUInteractiveManager::OBJECTTYPE_NOT_3D)
      << "an id outside the tables makes the typing fail, counted as no 3D";
}

TEST_F(SwitchTest, TheThreeDWindowLastsUnderFiveSeconds) {
  EnterWith7();
  Seconds(4.9);
  s().refresh3D({});
  EXPECT_EQ(s().SUIndicator, 2) << "4.9 s after entering, a 3D frame without success stays in 3D";
  Seconds(0.1);
  s().refresh3D({});
  EXPECT_EQ(s().SUIndicator, 1) << "5.0 s after entering, the window is over";
  EXPECT_TRUE(s().flagPersistence3D) << "leaving 3D starts the ignore period";
}

TEST_F(SwitchTest, ALocalClockChangeStretchesNoWindow) {
  auto wall = std::make_shared<platform::engine::FakeWallClock>();
  // SetCurrent hands back the clock it replaces, which is kept to be restored at the end because
  // the setting outlives the test.
  auto previous = platform::engine::WallClock::SetCurrent(wall);
  EnterWith7();
  wall->Advance(-platform::engine::WallClock::kTicksPerSecond * 3600);  // the phone's clock set back an hour
  Seconds(5.0);
  s().refresh3D({});
  EXPECT_EQ(s().SUIndicator, 1) << "the 3D window ends 5 s after entering whatever the local clock does";
  // Two hours forward from one hour back leaves the wall clock an hour ahead, which would end the
  // ignore period at once if it were measured there; no engine frame has run since 3D was left.
  wall->Advance(platform::engine::WallClock::kTicksPerSecond * 7200);
  Feed({});
  EXPECT_TRUE(s().flagPersistence3D) << "an empty result at once after leaving is still in the ignore period";
  platform::engine::WallClock::SetCurrent(previous);
}

TEST_F(SwitchTest, TheIgnorePeriodSkipsEmptyResultsForASecond) {
  EnterWith7();
  s().sucessAndQuit3D(1);
  EXPECT_EQ(s().SUIndicator, 1) << "a success returns to 2D";
  EXPECT_TRUE(s().Have3DObject());
  // Empty results in the first second touch no counter: the 2D loss count of the ensured id stays 0.
  Seconds(0.3);
  Feed({});
  EXPECT_TRUE(s().flagPersistence3D);
  EXPECT_EQ(s().counter2DLost, 0) << "an empty result in the ignore period is not processed";
  // The two steps add up to 0.6 s since leaving 3D, still inside the first second, so the
  // non-empty result and not the elapsed time ends the period.
  Seconds(0.3);
  Feed({42});
  EXPECT_FALSE(s().flagPersistence3D) << "a non-empty result at 0.6 s is processed and ends the period";
  EXPECT_EQ(s().counter2DLost, 1) << "... and counts toward the 2D loss";

  // Without a non-empty result the first empty one at 1.2 s ends it.
  Reinit();
  EnterWith7();
  s().sucessAndQuit3D(1);
  // The empty result at 0.5 s must not restart the period: the one at 1.2 s comes only 0.7 s after
  // it and is still processed.
  Seconds(0.5);
  Feed({});
  EXPECT_TRUE(s().flagPersistence3D);
  Seconds(0.7);
  Feed({});
  EXPECT_FALSE(s().flagPersistence3D) << "an empty result 1.2 s after leaving is processed";
}

TEST_F(SwitchTest, TheEnsuredIdIsForgottenAtTheFiftiethLoss) {
  EnterWith7();
  s().sucessAndQuit3D(1);
  Seconds(1.0);
  // Class 42 maps to no id, so each of these results is one loss for id 1, which belongs to class
  // 7.
  for (int i = 0; i < 49; ++i)
    Feed({42});
  EXPECT_TRUE(s().list3DRecord[1]) << "49 results without the ensured id's class keep it";
  Feed({42});
  EXPECT_FALSE(s().list3DRecord[1]) << "the 50th forgets it";
  EXPECT_FALSE(s().Have3DObject()) << "no other id is recorded";
}

TEST_F(SwitchTest, ALowerAbsentRecordedIdKeepsTheEnsuredOne) {
  s().list3DRecord[0] = true;  // class 9's id, recorded but not ensured
  EnterWith7();
  s().sucessAndQuit3D(3);
  Seconds(1.0);
  // Sixty results pass the fifty that would forget an id, so id 3 surviving is not a matter of too
  // few losses.
  for (int i = 0; i < 60; ++i)
    Feed({42});
  EXPECT_TRUE(s().list3DRecord[3]) << "the walk ends at the lower absent id, so the ensured one stays";
  EXPECT_EQ(s().counter2DLost, 0);
}

TEST_F(SwitchTest, AResetInThreeDStartsClean) {
  EnterWith7();
  s().list3DRecord[2] = true;
  s().reset();
  EXPECT_EQ(s().SUIndicator, 1);
  EXPECT_TRUE(s().dicIDMapping.empty()) << "the mapping stays empty until the detector loads again";
  EXPECT_EQ(s().NUM3D, 99);
  EXPECT_EQ(s().list3DRecord.size(), 99u);
  EXPECT_FALSE(s().Have3DObject()) << "nothing is recorded after a reset";
  EXPECT_EQ(s().classID_2D_enter3D, -1);
  EXPECT_EQ(s().classID_ensure3D, -1);
}

TEST_F(SwitchTest, EnteringThreeDClosesTheStatusGateAndLeavingResetsTheWaitingSign) {
  auto object = platform::engine::SceneObject::Create("Recognition3D");
  Recognition3DManager& manager = object->AddComponent<Recognition3DManager>();
  manager.waitClock = 4;
  manager.flagWaitFinished = true;
  EnterWith7();
  EXPECT_EQ(manager.waitClock, 0) << "entering 3D resets the driver's wait clock";
  EXPECT_FALSE(manager.flagWaitFinished);
  // Set after the entry, to the opposite of what is checked below, so the change can only come
  // from leaving 3D.
  manager.waitEffectControl.alreadyStarted = true;
  manager.waitEffectControl.breakAnim = false;
  Seconds(5.0);
  s().refresh3D({});
  EXPECT_FALSE(manager.waitEffectControl.alreadyStarted) << "leaving 3D resets the waiting sign";
  EXPECT_TRUE(manager.waitEffectControl.breakAnim);
}

TEST_F(SwitchTest, WaitingPersistenceAnswersAtTheSixthSightingOrMiss) {
  EnterWith7();
  // One waiting step: the result is fed first, then the persistence is asked for. Passing false
  // for running asks whether the sign should start, true whether it should go on.
  const auto sight = [&](bool seen, bool running) {
    s().refresh2D(seen ? With({7}) : With({42}), 1);
    return s().objectPersistenceIn3D(running);
  };
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(sight(true, false)) << "sighting " << i + 1;
  // Without the restart, the first sighting of the next loop would be the sixth and answer true.
  EXPECT_FALSE(sight(false, false)) << "a miss restarts the count";
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(sight(true, false));
  EXPECT_TRUE(sight(true, false)) << "the sixth consecutive sighting starts the waiting sign";
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(sight(false, true)) << "miss " << i + 1 << " keeps it running";
  EXPECT_FALSE(sight(false, true)) << "the sixth consecutive miss ends it";
}

TEST_F(SwitchTest, OutOfRangeCountsAndIdsTouchNothingOutsideTheTables) {
  Result r = With({7});
  // numObjects follows the count given, clamped to 0..20: 500 becomes 20 and -3 becomes 0,
  // although the record holds one class both times.
  EXPECT_EQ(s().refresh2D(r, 500), 1) << "a count above the record is bounded by it";
  EXPECT_EQ(s().numObjects, 20);
  EXPECT_EQ(s().refresh2D(r, -3), 1);
  EXPECT_EQ(s().numObjects, 0);
  s().sucessAndQuit3D(1000);
  EXPECT_FALSE(s().Have3DObject()) << "an id outside the tables is not recorded";
  s().initID({4}, {77});
  // Eight results are two more than the six that enter 3D with a class mapped inside the tables.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Feed({4}), 1) << "a class mapped outside the tables never enters 3D";
}

}  // namespace
