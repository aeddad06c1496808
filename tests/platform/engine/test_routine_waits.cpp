// Routines under the simulated clock (1/30 s frames): each awaitable resumes where documented, and
// routines end with their component (deactivation, destruction, StopAllRoutines).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/WorkerPool.h"
#include "tests/platform/engine/SceneTestKit.h"

namespace platform::engine {
namespace {

using testkit::LogCatcher;

// Runs a routine given as a function of the host component; counts the steps it reached.
class Host : public Component {
 public:
  // Called by Run() with this component. The closure stays stored here, so captures that a routine
  // reads through it live as long as the component, provided body isn't reassigned. A routine that
  // outlives the component mid-step must hold what it needs as parameters or locals.
  std::function<Routine(Host&)> body;
  // Starts empty for each new component. Since tests compare whole vectors, a missing resume and
  // an extra one both show up as a mismatch.
  std::vector<std::int64_t> marks;  // frame count at each Mark()
  void Mark() { marks.push_back(Engine::Current().clock().frameCount()); }
  // Calling body only creates the Routine; StartRoutine then runs it up to its first wait before
  // returning. The id is 0 when the start is refused.
  RoutineId Run() { return StartRoutine(body(*this)); }
};

// One engine with a single object carrying a Host. Member order matters: the engine must exist
// before the object is created, and it is destroyed last. The host reference isn't cleared when
// the component dies, so a test that destroys it asks the object handle instead.
struct Fixture {
  Engine engine;
  Handle<SceneObject> object = SceneObject::Create("host");
  Host& host = object->AddComponent<Host>();
};

struct WaitCase {
  const char* name;
  // The table's lambdas capture nothing and get their component as a parameter, so their routines
  // never read state from the closure.
  std::function<Routine(Host&)> body;
  std::vector<std::int64_t> frames;  // frame count at each mark; started before frame 1
};

TEST(RoutineWaits, EachAwaitableResumesAtItsFrame) {
  // Expected frames count from 0, because each routine is started before the first RunFrames call.
  // A mark made inside Run() therefore reads 0 and the first resume reads 1.
  const std::vector<WaitCase> cases = {
      {"runs at once up to the first wait",
       [](Host& h) -> Routine {
         h.Mark();
         co_await NextFrame{};
         h.Mark();
       },
       {0, 1}},
      {"NextFrame resumes once per frame",
       [](Host& h) -> Routine {
         for (int i = 0; i < 3; ++i) {
           co_await NextFrame{};
           h.Mark();
         }
       },
       {1, 2, 3}},
      {"WaitForSeconds(1) resumes in the frame at t = 1 s (frame 30)",
       [](Host& h) -> Routine {
         // One second at 1/30 s per frame is 30 frames, counted from the start at frame 0.
         co_await WaitForSeconds{1.0f};
         h.Mark();
       },
       {30}},
      {"WaitForSeconds(0) still waits for the next frame",
       [](Host& h) -> Routine {
         co_await WaitForSeconds{0.0f};
         h.Mark();
       },
       {1}},
      {"WaitForSecondsRealtime counts unscaled time",
       [](Host& h) -> Routine {
         // Set before either wait, so both run under the half-speed clock. The realtime wait
         // ignores it: 0.5 s is 15 frames, hence the mark at 15. The scaled wait then needs 1 s of
         // unscaled time, 30 frames more, hence 45.
         Engine::Current().clock().SetTimeScale(0.5);
         co_await WaitForSecondsRealtime{0.5f};
         h.Mark();
         co_await WaitForSeconds{0.5f};  // scaled: twice as many frames
         h.Mark();
       },
       {15, 45}},
      {"WaitUntil true at once does not suspend",
       [](Host& h) -> Routine {
         // The condition is tested when awaited, so the mark is still made inside Run(), at frame
         // 0.
         co_await WaitUntil{[] { return true; }};
         h.Mark();
       },
       {0}},
      {"WaitUntil checks every frame",
       [](Host& h) -> Routine {
         co_await WaitUntil{[] { return Engine::Current().clock().frameCount() >= 4; }};
         h.Mark();
       },
       {4}},
      {"nested routine runs to its end first",
       [](Host& h) -> Routine {
         // The child marks frames 1 and 2. When it ends in frame 2 the parent goes on in that same
         // frame rather than the next, which gives the second 2.
         auto child = [](Host& host) -> Routine {
           co_await NextFrame{};
           host.Mark();
           co_await NextFrame{};
           host.Mark();
         };
         co_await child(h);
         h.Mark();
       },
       {1, 2, 2}},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case resets the frame count and drops the time scale that one of the
    // cases changes.
    Fixture f;
    f.host.body = c.body;
    f.host.Run();
    // Runs past the latest expected mark, at frame 45, so that a routine resuming once too often
    // would be noticed.
    f.engine.RunFrames(60);
    EXPECT_EQ(f.host.marks, c.frames) << c.name;
  }
}

// Frame 1 gives next, render, end, endhook; frame 2 gives render, end2, endhook. Routines waiting
// for the end of the frame thus resume before the hooks of that phase, and awaiting it again from
// there doesn't resume in the same pass.
TEST(RoutineWaits, EndOfFrameResumesAfterRenderOfTheSameFrame) {
  Fixture f;
  std::vector<std::string> order;
  f.engine.AddFrameHook(FramePhase::Render, [&] { order.push_back("render"); });
  f.engine.AddFrameHook(FramePhase::EndOfFrame, [&] { order.push_back("endhook"); });
  f.host.body = [&](Host&) -> Routine {
    co_await NextFrame{};
    order.push_back("next");
    co_await EndOfFrame{};
    order.push_back("end");
    co_await EndOfFrame{};
    order.push_back("end2");
  };
  f.host.Run();
  f.engine.RunFrames(2);
  // Started between frames: NextFrame is frame 1.
  EXPECT_EQ(order,
            (std::vector<std::string>{"next", "render", "end", "endhook", "render", "end2", "endhook"}))
      << "EndOfFrame resumes after rendering of the frame it was awaited in; awaited again, the next frame's";
}

TEST(RoutineWaits, RoutinesStopWithDeactivationDestructionAndStopAll) {
  struct StopCase {
    const char* name;
    // Called between frames, after frame 2 has finished and before frame 3 begins.
    std::function<void(Fixture&)> stop;
  };
  const std::vector<StopCase> cases = {
      {"deactivating the object", [](Fixture& f) { f.object->SetActive(false); }},
      {"deactivating a parent",
       [](Fixture& f) {
         // The object itself is never switched off here, only its new parent, so the stop has to
         // reach the routine through the hierarchy. The parenting must come before SetActive for
         // that.
         auto parent = SceneObject::Create("parent");
         f.object->transform().SetParent(&parent->transform());
         parent->SetActive(false);
       }},
      {"destroying the object", [](Fixture& f) { SceneObject::Destroy(f.object); }},
      {"destroying the component", [](Fixture& f) { SceneObject::Destroy(&f.host); }},
      {"StopAllRoutines", [](Fixture& f) { f.host.StopAllRoutines(); }},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Kept outside the component: destroying it frees f.host, which must not be read afterwards.
    auto marks = std::make_shared<std::vector<std::int64_t>>();
    // Shared with the routine, so that the count can still be read once the component and the
    // routine's frame are gone.
    auto destroyedLocals = std::make_shared<int>(0);
    f.host.body = [destroyedLocals, marks](Host&) -> Routine {
      // Its destructor is the only thing that raises the count. As the loop below never ends,
      // local can only be destroyed together with the coroutine frame. It is initialised in place
      // without a temporary, so one destroyed frame adds exactly one.
      struct Local {
        std::shared_ptr<int> n;
        ~Local() { ++*n; }
      } local{destroyedLocals};
      while (true) {
        co_await NextFrame{};
        marks->push_back(Engine::Current().clock().frameCount());
      }
    };
    f.host.Run();
    // Leaves marks at 1 and 2, with the routine suspended in NextFrame when it is stopped.
    f.engine.RunFrames(2);
    c.stop(f);
    // A routine that was still alive would add 3, 4 and 5; the delayed destroy adds only 3.
    f.engine.RunFrames(3);
    // Deactivation and StopAllRoutines act at once; a destroy at the end of the next frame (3), so
    // that frame's resume still happens.
    const bool destroyed = !f.object || !f.object->GetComponent<Host>();
    EXPECT_EQ(*marks, destroyed ? (std::vector<std::int64_t>{1, 2, 3}) : (std::vector<std::int64_t>{1, 2}))
        << c.name << " stops the routine";
    EXPECT_EQ(*destroyedLocals, 1)
        << "a stopped routine's frame is destroyed (its locals run their destructors)";
    // The scheduler must also drop its entry for a stopped routine, not merely cease to resume it.
    EXPECT_EQ(f.engine.routines().count(), 0u);
  }
}

// A routine or its wait condition that destroys its own component at once: the routine ends at its
// next co_await and nothing reads the freed component (ASan checks this), also when it then logs or
// throws.
TEST(RoutineWaits, ARoutineThatDestroysItsOwnComponentEndsWithoutTouchingIt) {
  struct SelfCase {
    const char* name;
    // The counter is passed by value and so is copied into the coroutine frame. It remains usable
    // after the component, and the closure stored in its body, have been destroyed.
    std::function<Routine(Host&, std::shared_ptr<int>)> body;
  };
  const std::vector<SelfCase> cases = {
      {"destroys, logs and waits",
       [](Host& h, std::shared_ptr<int> after) -> Routine {
         co_await NextFrame{};
         // From here on h refers to a freed component. The remaining steps use only the engine and
         // the routine's own copy of the counter.
         SceneObject::DestroyImmediate(&h);
         Engine::Current().log().Log("after the destroy");
         ++*after;
         co_await NextFrame{};
         ++*after;  // never reached
       }},
      {"destroys the object and throws",
       [](Host& h, std::shared_ptr<int> after) -> Routine {
         co_await NextFrame{};
         // Fetched first, because h can't be asked for its object once it has been destroyed.
         SceneObject* object = &h.gameObject();
         SceneObject::DestroyImmediate(object);
         ++*after;
         // The exception leaves the routine when its owner is already gone, so reporting it must
         // not look up the component's name.
         throw std::runtime_error("thrown after the destroy");
       }},
      {"a wait condition destroys the object",
       [](Host& h, std::shared_ptr<int> after) -> Routine {
         SceneObject* object = &h.gameObject();
         // Counts how often the condition is evaluated. The first check happens inside Run() and
         // answers false; the second comes in frame 1, where the condition destroys the object and
         // then answers true.
         auto checks = std::make_shared<int>(0);
         // False when awaited, so that the frame's routine pass checks it again and it destroys there.
         // A named local: it owns captures (see Routine.h).
         auto condition = [object, after, checks] {
           if (++*checks == 1) return false;
           ++*after;
           SceneObject::DestroyImmediate(object);
           // Although the condition is met, the routine isn't resumed, since its owner died during
           // the check. The counter therefore stays at the 1 added above.
           return true;
         };
         co_await WaitUntil{condition};
         ++*after;  // never reached: the routine ended with its owner
       }},
  };
  for (const SelfCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    LogCatcher log(f.engine.log());
    auto after = std::make_shared<int>(0);
    // This wrapper isn't a coroutine itself: it calls the case's body and returns its Routine. Its
    // captures may die with the component, because the routine received its own copy of the
    // counter, and c lives in the table until the loop ends.
    f.host.body = [&c, after](Host& h) { return c.body(h, after); };
    f.host.Run();
    f.engine.RunFrames(3);
    // Covers both outcomes: the object is gone altogether, or it remains without its Host.
    EXPECT_FALSE(f.object && f.object->GetComponent<Host>()) << c.name;
    EXPECT_EQ(*after, 1) << "the routine runs to its next co_await and no further";
    EXPECT_EQ(f.engine.routines().count(), 0u);
    // Applies to the explicit log line of the first case and to the exception of the second, both
    // issued after the component was destroyed.
    for (const auto& e : log.entries) {
      EXPECT_EQ(e.stackTrace.find("on 'host'"), std::string::npos)
          << "a line logged after the component died does not name it: " << e.message;
    }
  }
}

// The routine writes one warning and then throws, both in frame 1. The exception is logged by the
// engine, not by the routine, yet must carry the same trace.
TEST(RoutineWaits, WhatARoutineLogsIsTracedToItsComponentAndFrame) {
  Fixture f;
  LogCatcher log(f.engine.log());
  f.host.body = [](Host&) -> Routine {
    co_await NextFrame{};
    Engine::Current().log().LogWarning("from the routine");
    throw std::runtime_error("routine broke");
  };
  f.host.Run();
  f.engine.RunFrames(2);
  // Fatal on failure, since the entries are indexed below. The second frame adds nothing, as the
  // routine has already ended.
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].stackTrace, "Host.routine on 'host'\nin frame 1")
      << "a line logged inside a routine names it, its component and the frame";
  EXPECT_EQ(log.entries[1].type, LogType::Exception);
  EXPECT_EQ(log.entries[1].stackTrace, "Host.routine on 'host'\nin frame 1");
}

TEST(RoutineWaits, StoppingAParentWhileItsNestedRoutineWaitsEndsBoth) {
  Fixture f;
  auto destroyed = std::make_shared<std::vector<std::string>>();
  // Records its name on destruction, so the order and number of entries show when each coroutine
  // frame was torn down.
  struct Local {
    std::shared_ptr<std::vector<std::string>> log;
    const char* name;
    ~Local() { log->push_back(name); }
  };
  f.host.body = [destroyed](Host&) -> Routine {
    Local parent{destroyed, "parent"};
    // Takes the list as a parameter instead of capturing it, which places a copy in the child's
    // own frame.
    auto child = [](std::shared_ptr<std::vector<std::string>> log) -> Routine {
      Local local{log, "child"};
      while (true)
        co_await NextFrame{};
    };
    // The awaited Routine is a temporary in the parent's frame, created after the local parent.
    // Tearing the frame down in reverse order reaches it first, in line with the expected child,
    // then parent.
    co_await child(destroyed);
  };
  f.host.Run();
  f.engine.RunFrames(2);
  // Takes effect within the call, so the list can be checked without running another frame.
  SceneObject::DestroyImmediate(f.object.get());
  EXPECT_EQ(*destroyed, (std::vector<std::string>{"child", "parent"}))
      << "the parent's frame takes the waiting child's frame with it (newest first), each destroyed once";
  EXPECT_EQ(f.engine.routines().count(), 0u);
}

TEST(RoutineWaits, DisablingTheComponentKeepsItsRoutinesRunning) {
  Fixture f;
  f.host.body = [](Host& h) -> Routine {
    while (true) {
      co_await NextFrame{};
      h.Mark();
    }
  };
  f.host.Run();
  // Called while the routine is already waiting. Marks in all three following frames show that the
  // enabled flag isn't consulted on resume.
  f.host.SetEnabled(false);
  f.engine.RunFrames(3);
  EXPECT_EQ(f.host.marks.size(), 3u) << "only deactivation of the object stops routines, not disabling";
}

// Run() still calls the body to obtain a Routine before StartRoutine refuses it. The empty marks
// also show that creating a Routine executes none of its code.
TEST(RoutineWaits, StartingOnAnInactiveObjectIsRefused) {
  Fixture f;
  LogCatcher log(f.engine.log());
  f.object->SetActive(false);
  f.host.body = [](Host& h) -> Routine {
    h.Mark();
    // The body has no co_await, so this keyword is what makes the lambda a coroutine.
    co_return;
  };
  EXPECT_EQ(f.host.Run(), 0u);
  EXPECT_TRUE(f.host.marks.empty()) << "nothing of the routine runs";
  EXPECT_TRUE(log.Contains(LogType::Error, "inactive"));
}

TEST(RoutineWaits, StopRoutineFromInsideItselfEndsItAtItsNextWait) {
  Fixture f;
  // Captured by reference because the id is known only after Run() returns. The first co_await in
  // the routine is needed for the same reason: without it, StopRoutine would be called with 0.
  RoutineId id = 0;
  f.host.body = [&id](Host& h) -> Routine {
    co_await NextFrame{};
    h.Mark();
    h.StopRoutine(id);
    h.Mark();  // still runs: the routine ends at its next wait
    co_await NextFrame{};
    h.Mark();
  };
  id = f.host.Run();
  EXPECT_TRUE(f.host.IsRoutineRunning(id));
  f.engine.RunFrames(3);
  // Both marks come from frame 1, one on each side of StopRoutine; the mark after the next wait is
  // never made.
  EXPECT_EQ(f.host.marks, (std::vector<std::int64_t>{1, 1}));
  EXPECT_FALSE(f.host.IsRoutineRunning(id));
}

TEST(RoutineWaits, AnExceptionEndsOnlyItsRoutineAndIsLogged) {
  Fixture f;
  LogCatcher log(f.engine.log());
  f.host.body = [](Host& h) -> Routine {
    co_await NextFrame{};
    h.Mark();
    throw std::runtime_error("routine broke");
  };
  f.host.Run();
  // A second Host on the same object, so the failure of one routine must leave alone both the
  // object and its other components.
  auto& other = f.object->AddComponent<Host>();
  other.body = [](Host& h) -> Routine {
    for (int i = 0; i < 3; ++i) {
      co_await NextFrame{};
      h.Mark();
    }
  };
  other.Run();
  // One frame more than the healthy routine needs, which also shows that the failed one isn't
  // resumed again.
  f.engine.RunFrames(4);
  EXPECT_EQ(f.host.marks.size(), 1u);
  EXPECT_EQ(other.marks.size(), 3u) << "another routine goes on";
  EXPECT_EQ(log.Count(LogType::Exception), 1);
  EXPECT_TRUE(log.Contains(LogType::Exception, "routine broke"));
}

TEST(RoutineWaits, ANestedRoutinesExceptionReachesItsParent) {
  Fixture f;
  LogCatcher log(f.engine.log());
  bool caught = false;
  f.host.body = [&caught](Host&) -> Routine {
    auto child = []() -> Routine {
      co_await NextFrame{};
      throw std::runtime_error("child broke");
    };
    try {
      co_await child();
    } catch (const std::runtime_error&) {
      caught = true;
    }
  };
  f.host.Run();
  f.engine.RunFrames(2);
  EXPECT_TRUE(caught) << "co_await of a routine rethrows its exception in the parent";
  // The parent handled the exception, so it must not be logged as one that ended a routine.
  EXPECT_EQ(log.Count(LogType::Exception), 0);
}

// Three frames pass without completion and leave no mark. The completion posted afterwards runs in
// frame 4, before waiting routines are resumed, so the mark reads 4 and not 5.
TEST(RoutineWaits, AwaitingAnOperationResumesAfterItCompletes) {
  Fixture f;
  auto op = std::make_shared<AsyncOperation>();
  bool sameOp = false;
  f.host.body = [&](Host& h) -> Routine {
    // Awaiting an operation yields that same operation, so a caller can await a temporary and
    // still use the result.
    auto done = co_await op;
    sameOp = done == op;
    h.Mark();
  };
  f.host.Run();
  f.engine.RunFrames(3);
  EXPECT_TRUE(f.host.marks.empty());
  // Completed from the main-thread queue, as work of another thread would be.
  f.engine.mainThread().Post([op] { op->Complete(); });
  f.engine.RunFrame();
  EXPECT_EQ(f.host.marks, (std::vector<std::int64_t>{4})) << "resumes in the frame the completion arrives";
  EXPECT_TRUE(sameOp);
}

TEST(RoutineWaits, WorkOfAnotherThreadCompletesThroughTheMainThreadQueue) {
  Fixture f;
  auto op = std::make_shared<AsyncOperation>();
  int result = 0;  // written by the worker, read on the main thread after the queue hand-over
  f.host.body = [&](Host& h) -> Routine {
    co_await op;
    h.Mark();
    EXPECT_EQ(result, 42) << "what the worker wrote is visible once its completion arrives";
  };
  f.host.Run();
  MainThreadQueue& queue = f.engine.mainThread();
  // result and queue are captured by reference, which is valid because job.Complete() below waits
  // for the worker before they go out of scope. The operation is copied into both lambdas, so the
  // queued one keeps it alive on its own.
  JobHandle job = f.engine.workers().Schedule([&result, &queue, op] {
    result = 42;
    // The worker only posts. Completing the operation directly would resume nothing on the main
    // thread in a defined order.
    queue.Post([op] { op->Complete(); });
  });
  job.Complete();  // waits for the job; its completion is now queued
  EXPECT_FALSE(op->isDone()) << "completion runs on the main thread, not on the worker";
  f.engine.RunFrame();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(f.host.marks.size(), 1u);
}

TEST(RoutineWaits, ARoutineCanAwaitASceneLoad) {
  Fixture f;
  // A single load destroys the objects of the old scene. Without this the host would go too, and
  // its routine would end before reaching the mark.
  SceneObject::DontDestroyOnLoad(f.object.get());
  f.engine.scenes().RegisterScene("Level", [](Scene) { SceneObject::Create("level-root"); });
  bool found = false;
  f.host.body = [&](Host& h) -> Routine {
    // Requested inside Run(), at frame 0, so the load happens in frame 1. The routine resumes in
    // that frame, with the new scene's objects already there to be found.
    auto op = Engine::Current().scenes().LoadSceneAsync("Level");
    co_await op;
    h.Mark();
    found = static_cast<bool>(SceneObject::Find("level-root"));
  };
  f.host.Run();
  f.engine.RunFrame();
  EXPECT_EQ(f.host.marks, (std::vector<std::int64_t>{1})) << "a scene load completes in the next frame";
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace platform::engine
