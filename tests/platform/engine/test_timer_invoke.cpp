// Timers by method name under the simulated clock (1/30 s frames).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/InvokeTimers.h"
#include "platform/engine/SceneObject.h"
#include "tests/platform/engine/SceneTestKit.h"

namespace platform::engine {
namespace {

using testkit::LogCatcher;

// Sets timers by method name on a component, steps the engine a known number of frames and checks
// in which frames the methods ran. Ticker writes down the frame number of each call, and Fixture
// gives every test its own engine with one such component. As a frame lasts 1/30 s, a time in
// seconds converts directly to a frame: 0.5 s is due in frame 15. The tests cover single and
// repeating timers, cancelling, refused requests, and what happens to timers when their component
// is disabled, destroyed or cloned.
class Ticker : public Component {
 public:
  Ticker() {}
  void Awake() override {
    // A member pointer is not tied to one object, unlike the lambda below, which captures this.
    // The clone test relies on this form.
    RegisterMethod("Tick", &Ticker::Tick);
    RegisterMethod("Other", [this] { others.push_back(Engine::Current().clock().frameCount()); });
  }
  void Tick() { ticks.push_back(Engine::Current().clock().frameCount()); }
  std::vector<std::int64_t> ticks;
  std::vector<std::int64_t> others;
};

// The member order is needed: the engine exists before the object is created, and the reference is
// bound to a component of that object. Destruction goes the other way, so the engine goes last.
struct Fixture {
  Engine engine;
  Handle<SceneObject> object = SceneObject::Create("o");
  Ticker& t = object->AddComponent<Ticker>();
};

TEST(TimerInvoke, InvokeRunsOnceAtItsTime) {
  Fixture f;
  f.t.Invoke("Tick", 0.5f);  // t = 0.5 s is frame 15
  EXPECT_TRUE(f.t.IsInvoking("Tick"));
  // Runs well past frame 15, so a second call would show up in the list.
  f.engine.RunFrames(40);
  EXPECT_EQ(f.t.ticks, (std::vector<std::int64_t>{15}));
  EXPECT_FALSE(f.t.IsInvoking("Tick")) << "a one-shot timer is gone after it ran";
}

TEST(TimerInvoke, AZeroSecondTimerRunsInTheNextFrame) {
  Fixture f;
  f.engine.RunFrames(2);
  // Set from inside a frame (Update of frame 3) and from between frames.
  class Setter : public Component {
   public:
    Ticker* target = nullptr;
    void Update() override {
      // Limited to frame 3, because Update runs again in frame 4 and would set another timer.
      if (Engine::Current().clock().frameCount() == 3) target->Invoke("Tick", 0.0f);
    }
  };
  f.object->AddComponent<Setter>().target = &f.t;
  f.engine.RunFrame();  // frame 3: Setter starts, first Update sets the timer
  EXPECT_TRUE(f.t.ticks.empty()) << "a 0 s timer never runs in the frame it was set";
  f.engine.RunFrame();
  EXPECT_EQ(f.t.ticks, (std::vector<std::int64_t>{4}));
  f.t.Invoke("Other", 0.0f);
  f.engine.RunFrame();
  EXPECT_EQ(f.t.others, (std::vector<std::int64_t>{5})) << "set between frames: runs in the next frame";
}

TEST(TimerInvoke, InvokeRepeatingKeepsItsRateAndCatchesUp) {
  Fixture f;
  f.t.InvokeRepeating("Tick", 0.1f, 0.5f);  // 0.1, 0.6, 1.1, 1.6 s: frames 3, 18, 33, 48
  f.engine.RunFrames(50);
  EXPECT_EQ(f.t.ticks, (std::vector<std::int64_t>{3, 18, 33, 48}));
  f.t.CancelInvoke("Tick");
  // The next calls would be due at 2.1 s and 2.6 s, frames 63 and 78, both within these 30 frames.
  f.engine.RunFrames(30);
  EXPECT_EQ(f.t.ticks.size(), 4u) << "CancelInvoke stops a repeating timer";

  // A rate below the frame time runs once per period due.
  Fixture g;
  g.t.InvokeRepeating("Tick", 0.0f, 0.01f);
  g.engine.RunFrames(3);  // 0.1 s
  // A period of 0.01 s fits ten times into 0.1 s, about three calls a frame. The tolerance of one
  // allows for the call at time 0 and for rounding at the end.
  EXPECT_NEAR(static_cast<double>(g.t.ticks.size()), 10.0, 1.0);
}

TEST(TimerInvoke, CancelInvokeOfAPendingTimer) {
  Fixture f;
  f.t.Invoke("Tick", 0.2f);
  f.t.Invoke("Other", 0.2f);
  // Two frames are about 0.067 s, so both timers, due at 0.2 s in frame 6, are still pending when
  // one is cancelled.
  f.engine.RunFrames(2);
  f.t.CancelInvoke("Tick");
  EXPECT_FALSE(f.t.IsInvoking("Tick"));
  EXPECT_TRUE(f.t.IsInvoking("Other")) << "cancelling one name leaves the others";
  EXPECT_TRUE(f.t.IsInvoking());
  f.engine.RunFrames(10);
  EXPECT_TRUE(f.t.ticks.empty()) << "a cancelled timer never runs";
  EXPECT_EQ(f.t.others.size(), 1u);

  f.t.Invoke("Tick", 0.1f);
  f.t.Invoke("Other", 0.1f);
  f.t.CancelInvoke();
  EXPECT_FALSE(f.t.IsInvoking());
  f.engine.RunFrames(10);
  EXPECT_TRUE(f.t.ticks.empty());
}

TEST(TimerInvoke, TimersKeepRunningWhileInactiveAndEndWithTheComponent) {
  Fixture f;
  // The first call at 0.01 s keeps the due times away from the frame boundaries, so rounding
  // cannot move a call into a neighbouring frame.
  f.t.InvokeRepeating("Tick", 0.01f, 1.0f / 30.0f);  // once a frame
  f.engine.RunFrames(2);
  f.object->SetActive(false);
  f.t.SetEnabled(false);
  f.engine.RunFrames(2);
  EXPECT_EQ(f.t.ticks.size(), 4u) << "timers keep running on an inactive object and a disabled component";

  SceneObject::Destroy(f.object);
  f.engine.RunFrame();  // destroyed at the end of this frame (one more tick first)
  // The handle turns false once the object is gone, while f.t is a plain reference to its
  // component and must not be used from here on.
  EXPECT_FALSE(f.object);
  EXPECT_EQ(f.engine.timers().count(), 0u) << "timers end with their component";
  f.engine.RunFrames(3);
}

TEST(TimerInvoke, UnknownNamesAndBadRatesAreRefused) {
  Fixture f;
  LogCatcher log(f.engine.log());
  f.t.Invoke("Missing", 0.0f);
  EXPECT_FALSE(f.t.IsInvoking("Missing"));
  EXPECT_TRUE(log.Contains(LogType::Error, "Trying to Invoke method: ")) << log.entries.size();
  // The message is checked in two pieces, which leaves the text between them open.
  EXPECT_TRUE(log.Contains(LogType::Error, ".Missing couldn't be called."));
  f.t.InvokeRepeating("Tick", 0.0f, 0.0f);
  EXPECT_FALSE(f.t.IsInvoking("Tick")) << "a repeat rate of 0 would never end: refused";
  // One error for each refused call. Asking IsInvoking about an unknown name adds none.
  EXPECT_EQ(log.Count(LogType::Error), 2);
}

TEST(TimerInvoke, MemberRegistrationsFollowAClone) {
  Fixture f;
  Handle<SceneObject> copy = SceneObject::Instantiate(*f.object);
  Ticker* twin = copy->GetComponent<Ticker>();
  ASSERT_NE(twin, nullptr);
  twin->Invoke("Tick", 0.0f);
  f.engine.RunFrame();
  EXPECT_EQ(twin->ticks.size(), 1u) << "the clone's timer calls the clone's method";
  // A registration still bound to the original would have put its tick here.
  EXPECT_TRUE(f.t.ticks.empty());
}

}  // namespace
}  // namespace platform::engine
