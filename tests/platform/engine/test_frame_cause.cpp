// Where a frame's time goes: with callback timing on, the engine names the callback that took most of the
// last frame's time of its own (a callback's time without the callbacks run inside it), or its own work
// outside every callback; with it off (the default) nothing is timed. The callbacks here take their time on
// a clock of the test's, so each is charged exactly what it took whatever the machine's load; one case
// keeps the steady clock the runs time their frames by.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FramePhase.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {
namespace {

// The test's clock, nanoseconds: it moves only when a callback spends time.
std::int64_t g_nowNs = 0;
std::int64_t TestTicks() {
  return g_nowNs;
}
void Spend(double ms) {
  g_nowNs += static_cast<std::int64_t>(ms * 1e6);
}

class Slow : public Component {
 public:
  double updateMs = 0, lateMs = 0;
  void Update() override { Spend(updateMs); }
  void LateUpdate() override { Spend(lateMs); }
};

TEST(FrameCauseTest, TheCallbackWithTheMostTimeOfItsOwnIsNamed) {
  Engine engine;
  engine.SetCallbackTiming(true, nullptr, &TestTicks);
  auto& quick = SceneObject::Create("quick")->AddComponent<Slow>();
  auto& slow = SceneObject::Create("door")->AddComponent<Slow>();
  quick.updateMs = 1;
  slow.lateMs = 6;
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("Slow.LateUpdate on 'door'"), std::string::npos)
      << "the long callback is named as a log trace names it: " << engine.lastFrameCause().what;
  EXPECT_DOUBLE_EQ(engine.lastFrameCause().milliseconds, 6.0);

  slow.lateMs = 0;
  quick.updateMs = 4;
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("Slow.Update on 'quick'"), std::string::npos)
      << "each frame names its own cause: " << engine.lastFrameCause().what;
  EXPECT_DOUBLE_EQ(engine.lastFrameCause().milliseconds, 4.0);
}

TEST(FrameCauseTest, AHookIsChargedOnlyForItsOwnTimeNotForTheCallbacksInsideIt) {
  const struct {
    double hookMs, insideMs;
    const char* cause;
    double causeMs;
  } cases[] = {
      // The callback inside the hook took longer than the hook's own part: it is the cause, with its time.
      {20, 30, "Slow.OnTriggerEnter on 'inner'", 30},
      // The hook's own part is the longer: the hook (its phase) is the cause, with its own 25 ms of the 35.
      {25, 10, "in AfterUpdate", 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    Engine engine;
    engine.SetCallbackTiming(true, nullptr, &TestTicks);
    auto& inner = SceneObject::Create("inner")->AddComponent<Slow>();
    // A hook that runs a component's callback inside it, as physics notifications run inside the step.
    engine.AddFrameHook(FramePhase::AfterUpdate, [&] {
      Spend(c.hookMs);
      engine.SafeCall(
          "OnTriggerEnter", [&] { Spend(c.insideMs); }, &inner);
    });
    engine.RunFrame();
    EXPECT_NE(engine.lastFrameCause().what.find(c.cause), std::string::npos) << engine.lastFrameCause().what;
    EXPECT_DOUBLE_EQ(engine.lastFrameCause().milliseconds, c.causeMs);
  }
}

// Work done on the thread for someone else (a stand-in's, counted by it as it runs) is left out of the
// callback that called it, as a run leaves it out of its frame costs: a callback that spent its time in such
// work is not the frame's cause, the one that spent its own time is.
double g_leftOutSeconds = 0;
double LeftOutSeconds() {
  return g_leftOutSeconds;
}

class CallsAStandIn : public Component {
 public:
  double standInMs = 0, ownMs = 0;
  void Update() override {
    Spend(ownMs);
    Spend(standInMs);
    g_leftOutSeconds += standInMs / 1e3;
  }
};

TEST(FrameCauseTest, WorkLeftOutOfTheFrameIsLeftOutOfTheCallbackThatDidIt) {
  Engine engine;
  engine.SetCallbackTiming(true, &LeftOutSeconds, &TestTicks);
  auto& occlusion = SceneObject::Create("occlusion")->AddComponent<CallsAStandIn>();
  occlusion.standInMs = 12;
  occlusion.ownMs = 1;
  SceneObject::Create("door")->AddComponent<Slow>().updateMs = 3;
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("Slow.Update on 'door'"), std::string::npos)
      << "the callback's stand-in work is not its own: " << engine.lastFrameCause().what;
  EXPECT_DOUBLE_EQ(engine.lastFrameCause().milliseconds, 3.0)
      << "no callback is charged with the 12 ms left out of the frame";

  occlusion.ownMs = 5;
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("CallsAStandIn.Update on 'occlusion'"), std::string::npos)
      << "its own 5 ms, not the 17: " << engine.lastFrameCause().what;
  EXPECT_NEAR(engine.lastFrameCause().milliseconds, 5.0, 1e-6);
}

TEST(FrameCauseTest, RunsTimeTheirFramesByTheSteadyClock) {
  Engine engine;
  engine.SetCallbackTiming(true);
  class Busy : public Component {
   public:
    void Update() override {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
  };
  SceneObject::Create("door")->AddComponent<Busy>();
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("Busy.Update on 'door'"), std::string::npos)
      << engine.lastFrameCause().what;
  EXPECT_GE(engine.lastFrameCause().milliseconds, 20.0);
}

TEST(FrameCauseTest, OffByDefault) {
  Engine engine;
  SceneObject::Create("door")->AddComponent<Slow>().updateMs = 2;
  engine.RunFrame();
  EXPECT_TRUE(engine.lastFrameCause().what.empty()) << "nothing is timed unless a run asks";
}

}  // namespace
}  // namespace platform::engine
