// The frame runner: the fixed order of one frame, and isolation of failing callbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "tests/platform/engine/SceneTestKit.h"

namespace platform::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testkit::Journal;
using testkit::LogCatcher;
using testkit::Recorder;

// Records routine and timer phases too.
class FrameProbe : public Recorder {
 public:
  using Recorder::Recorder;
  // The base call comes first so that "p.Start" is still noted. The timer and the routine are both
  // armed here, in frame 1, and the test expects their first marks in frame 2, even though the
  // timer's delay is zero.
  void Start() override {
    Recorder::Start();
    RegisterMethod("Tick", &FrameProbe::Tick);
    Invoke("Tick", 0.0f);
    StartRoutine(Waits());
  }
  void Tick() { Note("Invoke"); }
  // Each wait resumes at a different point. Started in frame 1, the routine passes NextFrame after
  // frame 2's timers and EndOfFrame late in that same frame. Frame 2's fixed step is over by then,
  // so the last mark falls in frame 3.
  Routine Waits() {
    co_await NextFrame{};
    Note("Routine.NextFrame");
    co_await EndOfFrame{};
    Note("Routine.EndOfFrame");
    co_await NextFixedStep{};
    Note("Routine.FixedStep");
  }
};

class Doomed : public Recorder {
 public:
  using Recorder::Recorder;
  void Update() override {
    Recorder::Update();
    // Destroy is expected to take effect late in the frame: the object still gets LateUpdate and
    // OnGUI, and its OnDisable and OnDestroy come between the EndOfFrame and AfterFrame hooks. The
    // flag keeps the request to one.
    if (!asked) Destroy(&gameObject());
    asked = true;
  }
  bool asked = false;
};

TEST(FrameOrder, EveryPhaseRunsInTheDocumentedOrder) {
  // One fixed step per frame: frame time 1/30 s, fixed step 1/30 s.
  Engine engine;
  // With the two times equal, each frame holds a single fixed step, so the exact list below can
  // name every FixedUpdate once. A shorter step would put a second round of entries into some
  // frames.
  engine.clock().SetFixedDeltaTime(1.0 / 30.0);
  auto journal = std::make_shared<Journal>();
  for (FramePhase phase :
       {FramePhase::BeforeInput, FramePhase::AfterInput, FramePhase::FixedStep, FramePhase::AfterUpdate,
        FramePhase::AfterLateUpdate, FramePhase::Render, FramePhase::EndOfFrame, FramePhase::AfterFrame}) {
    // The lambda takes the phase by value because it runs long after this loop variable is gone.
    // It shares ownership of the journal for the same reason.
    engine.AddFrameHook(phase,
                        [journal, phase] { journal->push_back(std::string("hook.") + ToString(phase)); });
  }
  engine.scenes().RegisterScene(
      "Next", [journal](Scene) { SceneObject::Create("loaded")->AddComponent<Recorder>(journal, "scene"); });

  auto object = SceneObject::Create("probe");
  object->AddComponent<FrameProbe>(journal, "p");
  EXPECT_THAT(*journal, ElementsAre("p.Awake", "p.OnEnable")) << "Awake and OnEnable run inside AddComponent";
  journal->clear();

  engine.RunFrame();  // frame 1: Start, first updates
  // Frame 1 is there to get the probe's Start over with, so that its timer and routine are due in
  // the frame that is compared. What it wrote is dropped.
  journal->clear();

  // The queue entry, the focus change and the scene load are all asked for before the frame and
  // expected inside it, in that frame's own order: focus, then queue, then scene. The order of
  // these three lines is therefore not what puts them in sequence.
  engine.mainThread().Post([journal] { journal->push_back("queue"); });
  engine.lifecycle().SimulateFocus(false);
  engine.scenes().LoadScene("Next", LoadSceneMode::Additive);
  // Created after the focus change was simulated, yet expected to receive it, which shows that the
  // change is delivered during the frame and not at the call.
  auto doomed = SceneObject::Create("doomed");
  doomed->AddComponent<Doomed>(journal, "d");
  // Adding the component has already written "d.Awake" and "d.OnEnable". They are cleared so that
  // the compared list starts with the frame itself.
  journal->clear();
  engine.RunFrame();  // frame 2: every phase

  // The whole journal is compared, so a missing, extra or moved entry fails. The loaded scene's
  // component wakes before the Start pass and so starts in this same frame, after "d", which was
  // created earlier.
  EXPECT_THAT(*journal, ElementsAreArray({
                            "hook.BeforeInput",
                            "hook.AfterInput",
                            "p.Focus(false)",
                            "d.Focus(false)",
                            "queue",
                            "scene.Awake",
                            "scene.OnEnable",
                            "d.Start",
                            "scene.Start",
                            "p.FixedUpdate",
                            "d.FixedUpdate",
                            "scene.FixedUpdate",
                            "hook.FixedStep",
                            "p.Update",
                            "d.Update",
                            "scene.Update",
                            "hook.AfterUpdate",
                            "p.Invoke",
                            "p.Routine.NextFrame",
                            "p.LateUpdate",
                            "d.LateUpdate",
                            "scene.LateUpdate",
                            "hook.AfterLateUpdate",
                            "hook.Render",
                            "p.OnGUI",
                            "d.OnGUI",
                            "scene.OnGUI",
                            "p.Routine.EndOfFrame",
                            "hook.EndOfFrame",
                            "d.OnDisable",
                            "d.OnDestroy",
                            "hook.AfterFrame",
                        }))
      << "the frame order documented in Engine.h";

  journal->clear();
  engine.RunFrame();  // frame 3: the fixed-step routine resumes after the step's physics hook
  const Journal fixed = testkit::Filter(*journal, "hook.FixedStep");
  // The count must be one before positions are compared: it proves that the search below finds a
  // real entry, and that there is no second step the routine could have resumed in.
  ASSERT_EQ(fixed.size(), 1u);
  auto hookAt = std::find(journal->begin(), journal->end(), "hook.FixedStep");
  auto routineAt = std::find(journal->begin(), journal->end(), "p.Routine.FixedStep");
  ASSERT_NE(routineAt, journal->end()) << "NextFixedStep resumes in the next fixed step";
  EXPECT_LT(hookAt, routineAt) << "a NextFixedStep routine resumes after the physics step";
  // Together with the check above this pins the routine between the fixed-step hook and the first
  // Update of the frame.
  EXPECT_LT(routineAt, std::find(journal->begin(), journal->end(), "p.Update"));
}

TEST(FrameOrder, FixedStepsPerFrameFollowTheClock) {
  Engine engine;  // 1/30 s frames, 0.02 s fixed step: 1 or 2 steps a frame, 50 a second
  int steps = 0;
  engine.AddFrameHook(FramePhase::FixedStep, [&] { ++steps; });
  // Thirty frames of 1/30 s make one simulated second, and 1 / 0.02 gives 50 steps. The tolerance
  // of one step allows for rounding that moves the last step across the end of the run.
  engine.RunFrames(30);
  EXPECT_NEAR(steps, 50, 1) << "fixed steps follow simulated time at fixedDeltaTime";
}

TEST(FrameOrder, UpdateFollowsCreationOrderAndNewComponentsStartNextFrame) {
  Engine engine;
  engine.clock().SetFixedDeltaTime(1.0 / 30.0);  // one fixed step a frame
  auto journal = std::make_shared<Journal>();
  class Spawner : public Recorder {
   public:
    using Recorder::Recorder;
    void Update() override {
      Recorder::Update();
      // The new component is created in the middle of the Update pass, the case under test. The
      // flag limits it to one, so the second frame's list has a single newcomer. The journal comes
      // from the accessor because the base keeps its field private.
      if (!spawned) SceneObject::Create("late")->AddComponent<Recorder>(journal(), "late");
      spawned = true;
    }
    bool spawned = false;
  };
  auto b = SceneObject::Create("b");
  auto a = SceneObject::Create("a");
  b->AddComponent<Recorder>(journal, "b");
  a->AddComponent<Spawner>(journal, "a");
  // Added to the first object but after the second object's component. The expected order b, a, b2
  // therefore shows that updates go by component creation across objects, not object by object.
  b->AddComponent<Recorder>(journal, "b2");
  engine.RunFrame();
  EXPECT_THAT(testkit::Filter(*journal, "b.Update"), ElementsAre("b.Update"));
  Journal updates;
  for (const auto& e : *journal) {
    // The dot in the pattern keeps other hooks out: "b.FixedUpdate" and "b.LateUpdate" contain
    // "Update" but not ".Update".
    if (e.find(".Update") != std::string::npos) updates.push_back(e);
  }
  EXPECT_THAT(updates, ElementsAre("b.Update", "a.Update", "b2.Update"))
      << "Update runs in component creation order";
  EXPECT_TRUE(testkit::Filter(*journal, "late.Start").empty())
      << "a component added in Update starts next frame";
  journal->clear();
  engine.RunFrame();
  // Awake and OnEnable are absent because they ran inside AddComponent in the first frame, before
  // the journal was cleared. From Start on, the component goes through a full frame.
  EXPECT_THAT(testkit::Filter(*journal, "late."),
              ElementsAre("late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate", "late.OnGUI"));
}

// Has one per-frame hook of the four.
class LateOnly : public Component {
 public:
  explicit LateOnly(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  // Uses the component's name instead of a label, so the object "b" writes "b.LateUpdate", the
  // same form as a recorder's entry, and PassOf can read both.
  void LateUpdate() override { journal_->push_back(name() + ".LateUpdate"); }

 private:
  std::shared_ptr<Journal> journal_;
};

// Hooks of one pass in the order they ran, without the component's name.
std::vector<std::string> PassOf(const Journal& journal, const std::string& hook) {
  std::vector<std::string> out;
  for (const auto& e : journal) {
    const auto dot = e.find('.');
    // The part after the first dot must equal the hook exactly, so asking for "Update" leaves out
    // "a.LateUpdate". "a.Update" gives "a". Labels must hold no dot, or the split would fall too
    // early.
    if (dot != std::string::npos && e.substr(dot + 1) == hook) out.push_back(e.substr(0, dot));
  }
  return out;
}

// The per-frame passes call each hook a component's type has, in creation order, and skip the hooks it lacks;
// that stays so while components are switched off and on, destroyed, and their slots closed up.
TEST(FrameOrder, EachPassCallsTheHooksATypeHasThroughSwitchesAndDestroys) {
  Engine engine;
  auto journal = std::make_shared<Journal>();
  auto a = SceneObject::Create("a");
  a->AddComponent<Recorder>(journal, "a");
  auto b = SceneObject::Create("b");
  b->AddComponent<LateOnly>(journal);
  auto c = SceneObject::Create("c");
  auto& cRecorder = c->AddComponent<Recorder>(journal, "c");
  // Two frames show that the order repeats: "b" has no Update and leaves no gap in that pass, but
  // takes its place between "a" and "c" in LateUpdate.
  engine.RunFrames(2);
  EXPECT_THAT(PassOf(*journal, "Update"), ElementsAre("a", "c", "a", "c"));
  EXPECT_THAT(PassOf(*journal, "LateUpdate"), ElementsAre("a", "b", "c", "a", "b", "c"));

  struct Step {
    const char* change;
    std::function<void()> make;
    std::vector<std::string> updates, lateUpdates;
  };
  // The steps build on each other, so each pair of lists describes the state after all changes so
  // far and the rows can't be reordered. "a" stays gone from the first row on, which is why "b"
  // leads LateUpdate once it is switched back on.
  const Step steps[] = {
      {"a destroyed, b's object switched off",
       [&] {
         EngineObject::DestroyImmediate(a.get());
         b->SetActive(false);
       },
       {"c"},
       {"c"}},
      {"b's object switched back on", [&] { b->SetActive(true); }, {"c"}, {"b", "c"}},
      {"c's component switched off", [&] { cRecorder.SetEnabled(false); }, {}, {"b"}},
      {"c's component switched back on, a new one after it",
       [&] {
         // Switching a component off and on must not move it to the end: "c" is expected ahead of
         // the newly created "d" and still behind "b".
         cRecorder.SetEnabled(true);
         SceneObject::Create("d")->AddComponent<Recorder>(journal, "d");
       },
       {"c", "d"},
       {"b", "c", "d"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    engine.RunFrame();  // the new one starts here
    journal->clear();
    engine.RunFrame();
    EXPECT_EQ(PassOf(*journal, "Update"), step.updates);
    EXPECT_EQ(PassOf(*journal, "LateUpdate"), step.lateUpdates);
  }
}

TEST(FrameOrder, HooksCanBeRemovedAlsoFromInsideAHook) {
  Engine engine;
  int a = 0, b = 0;
  int idB = 0;
  engine.AddFrameHook(FramePhase::Render, [&] {
    ++a;
    // The id is captured by reference because the second hook is registered after this one; it is
    // read when the hook runs. From the second frame on the id has already been removed, and the
    // repeated call must do no harm, as the count of 3 shows.
    engine.RemoveFrameHook(idB);
  });
  idB = engine.AddFrameHook(FramePhase::Render, [&] { ++b; });
  engine.RunFrames(3);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0) << "a hook removed earlier in the same phase does not run";
}

class Thrower : public Recorder {
 public:
  using Recorder::Recorder;
  // The base call comes before the throw, so the entry is noted even though the callback fails.
  // LateUpdate throws a different exception type and notes nothing.
  void Update() override {
    Recorder::Update();
    throw std::runtime_error("update broke");
  }
  void LateUpdate() override { throw std::logic_error("late broke"); }
};

TEST(FrameOrder, AnExceptionInOneComponentIsLoggedAndTheFrameGoesOn) {
  Engine engine;
  LogCatcher log(engine.log());
  auto journal = std::make_shared<Journal>();
  auto o = SceneObject::Create("o");
  o->AddComponent<Recorder>(journal, "before");
  // The failing component stands between two healthy ones, so the checks on "after" show that the
  // pass goes on beyond the failure.
  o->AddComponent<Thrower>(journal, "bad");
  o->AddComponent<Recorder>(journal, "after");
  int hooksAfter = 0;
  engine.AddFrameHook(FramePhase::AfterFrame, [&] { ++hooksAfter; });
  engine.AddFrameHook(FramePhase::Render, [] { throw std::runtime_error("hook broke"); });

  engine.RunFrames(2);

  EXPECT_EQ(testkit::Filter(*journal, "after.Update").size(), 2u)
      << "components after a failing one still update";
  EXPECT_EQ(testkit::Filter(*journal, "after.LateUpdate").size(), 2u);
  EXPECT_EQ(hooksAfter, 2) << "the frame runs to its end";
  // Each frame lets three exceptions escape: the component's Update, its LateUpdate and the Render
  // hook. Two frames make 6, so the failing component must also keep being called in the second
  // frame.
  EXPECT_EQ(log.Count(LogType::Exception), 6) << "each escaped exception is logged once, as an exception";
  EXPECT_TRUE(log.Contains(LogType::Exception, "std::runtime_error: update broke"));
  EXPECT_TRUE(log.Contains(LogType::Exception, "Thrower.Update on 'o'")) << "the trace names the callback";
  EXPECT_TRUE(log.Contains(LogType::Exception, "hook broke"));
}

TEST(FrameOrder, ExceptionsInAwakeStartAndTimersAreContainedToo) {
  Engine engine;
  LogCatcher log(engine.log());
  class Fragile : public Component {
   public:
    // Registers the method before throwing, so the name is known when Start invokes it. Start
    // likewise arms the timer before its own throw. In the opposite order the timer's exception
    // would never come about.
    void Awake() override {
      RegisterMethod("Boom", [] { throw std::runtime_error("timer broke"); });
      throw std::runtime_error("awake broke");
    }
    void Start() override {
      Invoke("Boom", 0.0f);
      throw std::runtime_error("start broke");
    }
    void Update() override { ++updates; }
    int updates = 0;
  };
  auto o = SceneObject::Create("o");
  Fragile& f = o->AddComponent<Fragile>();
  EXPECT_TRUE(f.isActiveAndEnabled()) << "a throwing Awake still leaves the component alive";
  engine.RunFrames(3);
  // Three updates in three frames mean that the throwing Start does not cost the component even
  // its first frame's Update.
  EXPECT_EQ(f.updates, 3);
  EXPECT_TRUE(log.Contains(LogType::Exception, "awake broke"));
  EXPECT_TRUE(log.Contains(LogType::Exception, "start broke"));
  EXPECT_TRUE(log.Contains(LogType::Exception, "timer broke"));
}

TEST(FrameOrder, LifecycleEventsReachAwakeComponents) {
  Engine engine;
  auto journal = std::make_shared<Journal>();
  auto o = SceneObject::Create("o");
  o->AddComponent<Recorder>(journal, "r");
  auto off = SceneObject::Create("off");
  // Switched off before the component is added, so not even Awake is noted for it. That is what
  // lets the check below demand no "inactive." entry at all.
  off->SetActive(false);
  off->AddComponent<Recorder>(journal, "inactive");
  // Pause and resume are both requested before a frame runs, and both must arrive, in order: the
  // second may not cancel the first.
  engine.lifecycle().SimulatePause(true);
  engine.lifecycle().SimulatePause(false);
  engine.lifecycle().RequestQuit();
  engine.RunFrame();
  EXPECT_THAT(testkit::Filter(*journal, "r.P"), ElementsAre("r.Pause(true)", "r.Pause(false)"));
  EXPECT_THAT(testkit::Filter(*journal, "r.Quit"), ElementsAre("r.Quit"));
  EXPECT_TRUE(testkit::Filter(*journal, "inactive.").empty()) << "an inactive object hears nothing";
  EXPECT_TRUE(engine.lifecycle().quitRequested());
}

TEST(FrameOrder, EngineTeardownDestroysEverything) {
  auto journal = std::make_shared<Journal>();
  // Declared outside the inner block so that it outlives the engine and can be asked afterwards
  // whether its object is still there. The journal outlives it too, which makes the teardown hooks
  // readable.
  Handle<SceneObject> kept;
  {
    Engine engine;
    kept = SceneObject::Create("o");
    kept->AddComponent<Recorder>(journal, "r");
    engine.RunFrame();
    EXPECT_EQ(Engine::CurrentOrNull(), &engine);
  }
  EXPECT_FALSE(kept) << "objects die with their engine";
  // The prefix "r.OnD" takes in both OnDisable and OnDestroy and leaves out OnEnable, so their
  // order and their number are checked together.
  EXPECT_THAT(testkit::Filter(*journal, "r.OnD"), ElementsAre("r.OnDisable", "r.OnDestroy"));
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr) << "no current engine after teardown";
}

}  // namespace
}  // namespace platform::engine
