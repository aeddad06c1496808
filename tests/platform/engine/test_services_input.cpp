// Input per-frame semantics (keys, touches, pointer), Screen orientation rules, AppLifecycle events.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"

using namespace platform::engine;

namespace {

// "DHU" flags of a key for one frame: Down, Held, Up.
std::string KeyState(const Input& in, KeyCode k) {
  // The order of the letters is fixed and a dash marks a false flag, so "D-U" is a key that went
  // down and up within one frame and never reads as held.
  std::string s;
  s += in.GetKeyDown(k) ? 'D' : '-';
  s += in.GetKey(k) ? 'H' : '-';
  s += in.GetKeyUp(k) ? 'U' : '-';
  return s;
}

}  // namespace

TEST(InputTest, KeyDownAndUpLastExactlyOneFrame) {
  Input in;
  std::vector<std::string> frames;
  in.QueueKeyDown(KeyCode::Escape);
  // The number is a delay in frames counted from the next BeginFrame: 0 is that frame, so 2 is the
  // third one. The key is down in frame 1, held in frame 2 and up in frame 3.
  in.QueueKeyUp(KeyCode::Escape, 2);
  for (int i = 0; i < 5; ++i) {
    in.BeginFrame();
    frames.push_back(KeyState(in, KeyCode::Escape));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"DH-", "-H-", "--U", "---", "---"}))
      << "down in its frame only, held until the up frame, up in its frame only";
}

TEST(InputTest, ScriptedKeySequences) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything and work only on the
    // Input they are given.
    void (*script)(Input&);
    std::vector<std::string> expected;
  };
  // Only the first row spreads down and up over two frames. In the second both land in one frame,
  // so code that polls GetKey alone misses the press, while GetKeyDown and GetKeyUp both report
  // it.
  const Case cases[] = {
      {"press", [](Input& in) { in.QueueKeyPress(KeyCode::Return); }, {"DH-", "--U", "---"}},
      {"down and up queued for the same frame",
       [](Input& in) {
         in.QueueKeyDown(KeyCode::Return);
         in.QueueKeyUp(KeyCode::Return);
       },
       {"D-U", "---", "---"}},
      {"repeated down while held is no new down",
       [](Input& in) {
         in.QueueKeyDown(KeyCode::Return);
         in.QueueKeyDown(KeyCode::Return, 1);
       },
       {"DH-", "-H-", "-H-"}},
      {"up without down is nothing",
       [](Input& in) { in.QueueKeyUp(KeyCode::Return); },
       {"---", "---", "---"}},
  };
  for (const auto& c : cases) {
    // A new Input for each case, so no key stays held from the one before.
    Input in;
    c.script(in);
    std::vector<std::string> frames;
    for (int i = 0; i < 3; ++i) {
      in.BeginFrame();
      frames.push_back(KeyState(in, KeyCode::Return));
    }
    EXPECT_EQ(frames, c.expected) << c.name;
  }
}

TEST(InputTest, EventsQueuedFromAnotherThreadApplyAtTheNextFrame) {
  Input in;
  std::thread t([&] { in.QueueKeyDown(KeyCode::A); });
  // Joining first guarantees that the event is already queued, so the false result below comes
  // from waiting for BeginFrame and not from a slow thread.
  t.join();
  EXPECT_FALSE(in.GetKey(KeyCode::A)) << "queued events wait for BeginFrame";
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(in.anyKeyDown());
  // None reads as not pressed even in a frame where another key is down.
  EXPECT_FALSE(in.GetKey(KeyCode::None));
}

TEST(InputTest, TouchesGoThroughTheirPhasesAndDriveThePointer) {
  Input in;
  // By frame: finger 0 begins in 1, has no event in 2, moves in 3 and ends in 4. Finger 1 begins
  // in 3 and stays down to the end of the test.
  in.QueueTouch(0, TouchPhase::Began, {10, 20});
  in.QueueTouch(0, TouchPhase::Moved, {15, 20}, 2);
  in.QueueTouch(1, TouchPhase::Began, {300, 400}, 2);
  in.QueueTouch(0, TouchPhase::Ended, {15, 25}, 3);

  in.BeginFrame();  // frame 1
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in.GetMouseButtonDown(0)) << "the first touch presses the simulated mouse button";
  EXPECT_EQ(in.pointerPosition(), Vector2(10, 20));

  in.BeginFrame();  // frame 2
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary) << "a finger without events is stationary";
  EXPECT_TRUE(in.GetMouseButton(0));
  EXPECT_FALSE(in.GetMouseButtonDown(0));

  in.BeginFrame();  // frame 3
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  // The movement since the last known position: (15,20) minus (10,20).
  EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(5, 0));
  EXPECT_EQ(in.GetTouch(1).fingerId, 1);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(in.pointerPosition(), Vector2(15, 20)) << "only the first touch moves the pointer";

  in.BeginFrame();  // frame 4
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended) << "an ended touch is readable in its frame";
  EXPECT_TRUE(in.GetMouseButtonUp(0));

  in.BeginFrame();  // frame 5
  ASSERT_EQ(in.touchCount(), 1) << "an ended touch is gone the frame after";
  // GetTouch takes an index, not a finger id. With finger 0 gone, finger 1 moves down to index 0,
  // so index 1 is out of range and throws. Code that follows a finger across frames must match
  // fingerId.
  EXPECT_EQ(in.GetTouch(0).fingerId, 1);
  EXPECT_THROW(in.GetTouch(1), std::out_of_range);
}

TEST(InputTest, PointerClickAndTap) {
  Input in;
  // Simulation is on by default, as the previous test relies on it. With it off, the tap and the
  // click can share a frame without the touch pressing button 0.
  in.SetSimulateMouseWithTouches(false);
  in.QueueTap(3, {50, 60});
  in.QueueClick({7, 8}, 1);
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 1);
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  EXPECT_FALSE(in.GetMouseButton(0)) << "with mouse simulation off touches leave the buttons alone";
  // The position comes from the click at (7,8), not from the tap at (50,60).
  EXPECT_EQ(in.mousePosition(), Vector3(7, 8, 0));
  // Both the tap and the click last two frames: pressed in the first, released in the second, and
  // gone by the third.
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in.GetMouseButtonUp(1));
  EXPECT_TRUE(in.GetKeyUp(KeyCode::Mouse1)) << "mouse buttons also read as key codes";
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_FALSE(in.anyKey());
}

TEST(ScreenTest, OrientationRulesAndAutoRotation) {
  Screen s;
  EXPECT_EQ(s.width(), 1080);
  EXPECT_EQ(s.height(), 1920);
  s.SetOrientation(ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(s.orientation(), ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(s.width(), 1920) << "landscape makes the long side horizontal";
  EXPECT_EQ(s.height(), 1080);

  // Portrait is ruled out before the device reports it, so the display has to stay in the
  // landscape it was last set to.
  s.SetAutorotateToPortrait(false);
  s.SetOrientation(ScreenOrientation::AutoRotation);
  s.SetDeviceOrientation(DeviceOrientation::Portrait);
  EXPECT_EQ(s.currentOrientation(), ScreenOrientation::LandscapeLeft) << "auto-rotation honours the flags";
  s.SetDeviceOrientation(DeviceOrientation::LandscapeRight);
  EXPECT_EQ(s.currentOrientation(), ScreenOrientation::LandscapeRight);
  // orientation() returns the mode that was asked for, while currentOrientation() returns what the
  // display shows under it.
  EXPECT_EQ(s.orientation(), ScreenOrientation::AutoRotation);
  s.SetDeviceOrientation(DeviceOrientation::FaceUp);
  EXPECT_EQ(s.currentOrientation(), ScreenOrientation::LandscapeRight)
      << "face up keeps the display as it is";
  // The device turns while portrait is still forbidden. Allowing it afterwards must apply the
  // remembered device orientation, without waiting for the device to turn again.
  s.SetDeviceOrientation(DeviceOrientation::Portrait);
  s.SetAutorotateToPortrait(true);
  EXPECT_EQ(s.currentOrientation(), ScreenOrientation::Portrait) << "enabling a flag lets the display follow";
  EXPECT_LT(s.width(), s.height());

  // The join below orders these writes before the reads, and the new width shows up without any
  // update call in between.
  std::thread host([&] {
    s.SetSleepTimeout(SleepTimeout::NeverSleep);
    s.SetResolution(720, 1280);
  });
  host.join();
  EXPECT_EQ(s.sleepTimeout(), SleepTimeout::NeverSleep)
      << "a change from another thread shows at the next read";
  EXPECT_EQ(s.width(), 720);
}

TEST(AppLifecycleTest, EventsQueueInOrderAndQuitIsQueuedOnce) {
  AppLifecycle app;
  EXPECT_TRUE(app.hasFocus());
  std::thread host([&] {
    app.SimulateFocus(false);
    app.SimulatePause(true);
  });
  host.join();
  // The paused state is readable at once, before the queued events are taken.
  EXPECT_TRUE(app.isPaused());
  app.SimulatePause(false);
  app.RequestQuit(3);
  // A second quit request adds no event and leaves the exit code at the 3 set by the first.
  app.SimulateQuit();
  EXPECT_TRUE(app.quitRequested()) << "the main loop sees the quit request";
  EXPECT_EQ(app.exitCode(), 3);
  const std::vector<LifecycleEvent> expected = {{LifecycleEventType::Focus, false},
                                                {LifecycleEventType::Pause, true},
                                                {LifecycleEventType::Pause, false},
                                                {LifecycleEventType::Quit, true}};
  // Events raised on the host thread come first because it was joined before the main thread added
  // its own.
  EXPECT_EQ(app.TakeEvents(), expected) << "events in call order, one Quit";
  EXPECT_FALSE(app.hasEvents()) << "taking events empties the queue";
}
