// Where a frame's time goes: with callback timing on, the engine names the callback that took most of the
// last frame's time of its own (a callback's time without the callbacks run inside it), or its own work
// outside every callback; with it off (the default) nothing is timed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FramePhase.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {
namespace {

void Spin(double ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
  while (std::chrono::steady_clock::now() < until) {
  }
}

class Slow : public Component {
 public:
  double updateMs = 0, lateMs = 0;
  void Update() override { Spin(updateMs); }
  void LateUpdate() override { Spin(lateMs); }
};

TEST(FrameCauseTest, TheCallbackWithTheMostTimeOfItsOwnIsNamed) {
  Engine engine;
  engine.SetCallbackTiming(true);
  auto& quick = SceneObject::Create("quick")->AddComponent<Slow>();
  auto& slow = SceneObject::Create("door")->AddComponent<Slow>();
  quick.updateMs = 1;
  slow.lateMs = 6;
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("Slow.LateUpdate on 'door'"), std::string::npos)
      << "the long callback is named as a log trace names it: " << engine.lastFrameCause().what;
  EXPECT_GE(engine.lastFrameCause().milliseconds, 6.0);

  slow.lateMs = 0;
  quick.updateMs = 4;
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("Slow.Update on 'quick'"), std::string::npos)
      << "each frame names its own cause: " << engine.lastFrameCause().what;
}

TEST(FrameCauseTest, AHookIsChargedOnlyForItsOwnTimeNotForTheCallbacksInsideIt) {
  Engine engine;
  engine.SetCallbackTiming(true);
  auto& inner = SceneObject::Create("inner")->AddComponent<Slow>();
  // A hook that runs a component's callback inside it (as physics notifications run inside the step):
  // 20 ms of its own, 30 ms inside the callback. The times are the wall clock's: a loaded machine can add a
  // few milliseconds to the callback's, never the hook's 20.
  engine.AddFrameHook(FramePhase::AfterUpdate, [&] {
    Spin(20);
    engine.SafeCall(
        "OnTriggerEnter", [] { Spin(30); }, &inner);
  });
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("Slow.OnTriggerEnter on 'inner'"), std::string::npos)
      << engine.lastFrameCause().what;
  EXPECT_GE(engine.lastFrameCause().milliseconds, 30.0);
  EXPECT_LT(engine.lastFrameCause().milliseconds, 40.0) << "the callback's own time, not the hook's";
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
  double standInMs = 0;
  void Update() override {
    const auto begin = std::chrono::steady_clock::now();
    Spin(standInMs);
    g_leftOutSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
};

TEST(FrameCauseTest, WorkLeftOutOfTheFrameIsLeftOutOfTheCallbackThatDidIt) {
  Engine engine;
  engine.SetCallbackTiming(true, &LeftOutSeconds);
  SceneObject::Create("occlusion")->AddComponent<CallsAStandIn>().standInMs = 12;
  SceneObject::Create("door")->AddComponent<Slow>().updateMs = 3;
  engine.RunFrame();
  EXPECT_NE(engine.lastFrameCause().what.find("Slow.Update on 'door'"), std::string::npos)
      << "the callback's stand-in work is not its own: " << engine.lastFrameCause().what;
  EXPECT_GE(engine.lastFrameCause().milliseconds, 3.0);
  EXPECT_LT(engine.lastFrameCause().milliseconds, 12.0)
      << "no callback is charged with the 12 ms left out of the frame";
}

TEST(FrameCauseTest, OffByDefault) {
  Engine engine;
  SceneObject::Create("door")->AddComponent<Slow>().updateMs = 2;
  engine.RunFrame();
  EXPECT_TRUE(engine.lastFrameCause().what.empty()) << "nothing is timed unless a run asks";
}

}  // namespace
}  // namespace platform::engine
