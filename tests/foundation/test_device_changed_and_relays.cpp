// Screen-change notifier and the static relays.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/DeviceChanged.h"
#include "foundation/StaticEventCall.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

using platform::engine::ScreenOrientation;

namespace {

// Steers a simulated screen and runs engine frames so that a notifier component polls it, then
// checks which (width, height) pairs reach a subscribed handler. The notifier's flag, last
// resolution and event are static, so the fixture resets the flag and event around each test. A
// notifier must run once before the screen changes, because its first check only records. The last
// two tests need no frames: one subscribes from several threads, the other swaps the relay
// callbacks.
class DeviceChangedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Common::DeviceChanged::isAlive = true;
    Common::DeviceChanged::OnDeviceChange.Clear();
    engine.screen().SetOrientation(ScreenOrientation::Portrait);
    // Set after the orientation, since turning the screen also swaps width and height; this order
    // fixes the start size at 1080 x 2340.
    engine.screen().SetResolution(1080, 2340);
    id = Common::DeviceChanged::OnDeviceChange.Subscribe([this](int w, int h) { calls.emplace_back(w, h); });
  }
  void TearDown() override {
    // The handler captures this fixture and the event outlives it, so it must be dropped before
    // the fixture dies.
    Common::DeviceChanged::OnDeviceChange.Clear();
    Common::DeviceChanged::isAlive = true;
  }
  // Runs frames for about `seconds` of simulated time.
  void Run(float seconds) {
    // Assumes 30 frames per simulated second and adds one against truncation: 0.2 s gives 6 + 1 =
    // 7 frames.
    int frames = static_cast<int>(seconds * 30.0f) + 1;
    engine.RunFrames(frames);
  }

  platform::engine::Engine engine;
  std::vector<std::pair<int, int>> calls;
  int id = 0;
};

}  // namespace

TEST_F(DeviceChangedTest, RotationRaisesTwiceWithTheNewSize) {
  auto notifier = platform::engine::SceneObject::Create("notifier");
  notifier->AddComponent<Common::DeviceChanged>();
  Run(0.2f);
  EXPECT_TRUE(calls.empty()) << "the first check never raises the event";
  engine.screen().SetOrientation(ScreenOrientation::LandscapeLeft);
  Run(0.2f);
  ASSERT_EQ(calls.size(), 2u) << "size and orientation changed: one event for each";
  EXPECT_EQ(calls[0], std::make_pair(2340, 1080));
  EXPECT_EQ(calls[1], std::make_pair(2340, 1080));
}

TEST_F(DeviceChangedTest, ResizeWithoutRotationRaisesOnce) {
  auto notifier = platform::engine::SceneObject::Create("notifier");
  notifier->AddComponent<Common::DeviceChanged>();
  Run(0.2f);
  // Still taller than wide, so only the size differs and one event is due, not two.
  engine.screen().SetResolution(1000, 2000);
  Run(0.2f);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(1000, 2000));
  Common::DeviceChanged::OnDeviceChange.Unsubscribe(id);
  engine.screen().SetResolution(900, 1800);
  Run(0.2f);
  EXPECT_EQ(calls.size(), 1u) << "an unsubscribed handler is not called";
}

TEST_F(DeviceChangedTest, ChecksStopForGoodOnceANotifierIsDestroyed) {
  auto first = platform::engine::SceneObject::Create("first");
  first->AddComponent<Common::DeviceChanged>();
  Run(0.1f);
  platform::engine::EngineObject::Destroy(first);
  Run(0.1f);
  auto later = platform::engine::SceneObject::Create("later");
  later->AddComponent<Common::DeviceChanged>();
  Run(0.1f);
  engine.screen().SetResolution(700, 1400);
  Run(0.3f);
  EXPECT_TRUE(calls.empty()) << "a later notifier records the screen once and never raises";
  // The screen is 700 x 1400 by now; the old value shows that no check ran after the first.
  EXPECT_EQ(Common::DeviceChanged::resolution, std::make_pair(1080, 2340));
}

TEST(DeviceChangedEvent, SubscribingFromManyThreadsKeepsEveryHandler) {
  Common::DeviceChanged::DeviceChangeEvent event;
  std::atomic<int> total{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i)
        event.Subscribe([&](int, int) { total.fetch_add(1); });
    });
  }
  for (auto& t : threads)
    t.join();
  // Raised only after the joins, so 4 threads x 50 handlers = 200 calls are due.
  event.Raise(1, 2);
  EXPECT_EQ(total.load(), 200) << "no subscription is lost to a concurrent one";
}

TEST(StaticEventCall, RelaysDoNothingUntilInstalled) {
  StaticEventCall::UIDebugLogCall = nullptr;
  StaticEventCall::UIMessageBoxCall = nullptr;
  EXPECT_NO_THROW(StaticEventCall::AddUIDebugMsg("nobody listens"));
  EXPECT_NO_THROW(StaticEventCall::AddMessageBoxMsg("nobody listens"));
  std::vector<std::string> debug, boxes;
  StaticEventCall::UIDebugLogCall = [&](const std::string& m) { debug.push_back(m); };
  StaticEventCall::UIMessageBoxCall = [&](const std::string& m) { boxes.push_back(m); };
  StaticEventCall::AddUIDebugMsg("line");
  StaticEventCall::AddMessageBoxMsg("box");
  EXPECT_EQ(debug, std::vector<std::string>{"line"});
  EXPECT_EQ(boxes, std::vector<std::string>{"box"});
  // The callbacks hold references to the local vectors, so they are removed before those go out of
  // scope.
  StaticEventCall::UIDebugLogCall = nullptr;
  StaticEventCall::UIMessageBoxCall = nullptr;
}
