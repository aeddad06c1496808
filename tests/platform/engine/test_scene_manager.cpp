// Scenes: registration, single and additive loads in the next frame, kept objects, the loaded-scene
// list, merge and unload, scenes from data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "tests/platform/engine/SceneTestKit.h"

namespace platform::engine {
namespace {

using ::testing::ElementsAre;
using testkit::Journal;
using testkit::LogCatcher;
using testkit::Recorder;

// Keeps the order of the list, which the ElementsAre checks depend on.
std::vector<std::string> Names(const std::vector<Scene>& scenes) {
  std::vector<std::string> out;
  for (const Scene& s : scenes)
    out.push_back(s.name());
  return out;
}

// Awake sees its sibling object of the same scene (the build completes before Awake runs).
class Neighbour : public Component {
 public:
  // The World builder sets otherName only after AddComponent and creates the other object later
  // still. An Awake run straight from AddComponent would therefore find nothing.
  void Awake() override { sawOther = static_cast<bool>(SceneObject::Find(otherName)); }
  std::string otherName;
  bool sawOther = false;
};

struct Fixture {
  Engine engine;
  // Bound to the engine above, which must be declared first.
  SceneManager& scenes = engine.scenes();
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  Fixture() {
    // Each builder captures its own share of the journal and not the fixture. The engine is
    // destroyed after the journal member, so the builders it keeps must not depend on that member.
    scenes.RegisterScene("Menu", [j = journal](Scene s) {
      j->push_back("build Menu as " + s.name());
      SceneObject::Create("menu-root")->AddComponent<Recorder>(j, "menu");
    });
    scenes.RegisterScene("World", [j = journal](Scene) {
      // The component that searches is created before the object it searches for, which makes the
      // order of building and waking visible.
      auto first = SceneObject::Create("world-a");
      first->AddComponent<Neighbour>().otherName = "world-b";
      SceneObject::Create("world-b")->AddComponent<Recorder>(j, "world");
    });
  }
};

TEST(SceneManagerLoads, ALoadHappensInTheNextFrameAndReplacesTheScenes) {
  Fixture f;
  EXPECT_EQ(f.scenes.sceneCount(), 1);
  EXPECT_EQ(f.scenes.GetActiveScene().name(), "Untitled") << "an engine starts with an empty scene";
  // Placed in the initial scene with nothing to protect it, as the counterpart to the kept object.
  auto stray = SceneObject::Create("stray");
  auto kept = SceneObject::Create("kept");
  SceneObject::DontDestroyOnLoad(kept.get());
  EXPECT_TRUE(kept->keptAcrossScenes());

  f.scenes.LoadScene("Menu");
  EXPECT_FALSE(SceneObject::Find("menu-root")) << "nothing loads inside the call";
  f.engine.RunFrame();
  EXPECT_TRUE(SceneObject::Find("menu-root"));
  EXPECT_FALSE(stray) << "a single load destroys the objects of the old scenes";
  EXPECT_TRUE(kept) << "DontDestroyOnLoad objects survive";
  EXPECT_THAT(Names(f.scenes.loadedScenes()), ElementsAre("Menu"));
  EXPECT_EQ(f.scenes.GetActiveScene().name(), "Menu");
  // The complete cycle in one frame: waking and starting come first, then one pass through each
  // update step.
  EXPECT_THAT(testkit::Filter(*f.journal, "menu."),
              ElementsAre("menu.Awake", "menu.OnEnable", "menu.Start", "menu.FixedUpdate", "menu.Update",
                          "menu.LateUpdate", "menu.OnGUI"))
      << "the new scene wakes and starts in the frame it loads";
  EXPECT_EQ(f.journal->front(), "build Menu as Menu") << "the builder gets its scene";

  // Leaves only what the second load causes, which is the end of the Menu scene.
  f.journal->clear();
  f.scenes.LoadScene("World");
  f.engine.RunFrame();
  EXPECT_FALSE(SceneObject::Find("menu-root"));
  // The filter text matches OnDisable and OnDestroy but not OnEnable or OnGUI.
  EXPECT_EQ(testkit::Filter(*f.journal, "menu.OnD"), (Journal{"menu.OnDisable", "menu.OnDestroy"}));
  EXPECT_TRUE(SceneObject::Find("world-a")->GetComponent<Neighbour>()->sawOther)
      << "Awake runs after the whole scene is built";
}

// Goes through the life of an additive scene: loaded beside Menu, made active, merged into Menu,
// then loaded a second time and unloaded. The object counts build on each other, so a step
// inserted in between changes the later numbers.
TEST(SceneManagerLoads, AdditiveLoadMergeAndUnload) {
  Fixture f;
  f.scenes.LoadScene("Menu");
  f.engine.RunFrame();
  auto op = f.scenes.LoadSceneAsync("World", LoadSceneMode::Additive);
  ASSERT_NE(op, nullptr);
  int completions = 0;
  // Counts calls instead of setting a flag, so a callback that fired twice would be noticed.
  op->OnCompleted([&](AsyncOperation&) { ++completions; });
  EXPECT_FALSE(op->isDone());
  f.engine.RunFrame();
  EXPECT_TRUE(op->isDone()) << "an additive load completes in the next frame";
  EXPECT_EQ(completions, 1);
  EXPECT_THAT(Names(f.scenes.loadedScenes()), ElementsAre("Menu", "World"));
  EXPECT_EQ(f.scenes.GetActiveScene().name(), "Menu") << "an additive load leaves the active scene";
  Scene menu = f.scenes.GetSceneByName("Menu");
  Scene world = f.scenes.GetSceneByName("World");
  EXPECT_TRUE(SceneObject::Find("menu-root")) << "an additive load keeps the loaded scenes";
  EXPECT_EQ(SceneObject::Find("world-a")->scene(), world);
  // The two objects made by the World builder, world-a and world-b.
  EXPECT_EQ(world.rootCount(), 2);

  auto created = SceneObject::Create("created");
  EXPECT_EQ(created->scene(), menu) << "new objects go to the active scene";
  // Makes the scene that is about to be merged away the active one, so the merge also has to pass
  // on the active role.
  EXPECT_TRUE(f.scenes.SetActiveScene(world));
  EXPECT_EQ(SceneObject::Create("later")->scene(), world);

  // Source first, destination second: world's objects move and world itself ceases to exist.
  f.scenes.MergeScenes(world, menu);
  EXPECT_THAT(Names(f.scenes.loadedScenes()), ElementsAre("Menu"));
  EXPECT_EQ(SceneObject::Find("world-a")->scene(), menu) << "merged objects move to the destination scene";
  EXPECT_EQ(f.scenes.GetActiveScene(), menu) << "the merged-away active scene hands over to the destination";
  EXPECT_FALSE(world.IsValid());
  // menu-root and created were in Menu; world-a, world-b and later came over with the merge.
  EXPECT_EQ(menu.rootCount(), 5);

  // Unload: objects of the scene go, the last scene cannot.
  LogCatcher log(f.engine.log());
  // The same name can be loaded again, because the earlier World left the list when it was merged.
  f.scenes.LoadScene("World", LoadSceneMode::Additive);
  f.engine.RunFrame();
  Scene world2 = f.scenes.GetSceneByName("World");
  // Taken from the new scene's own roots. A search by name could return the merged world-a in Menu
  // instead, which is meant to survive.
  Handle<SceneObject> inWorld2;
  for (const auto& h : world2.GetRootGameObjects())
    inWorld2 = h;
  ASSERT_TRUE(inWorld2);
  auto unload = f.scenes.UnloadSceneAsync(world2);
  ASSERT_NE(unload, nullptr);
  f.engine.RunFrame();
  EXPECT_TRUE(unload->isDone());
  EXPECT_FALSE(inWorld2);
  EXPECT_TRUE(SceneObject::Find("world-a")) << "the merged copy in Menu stays";
  // Menu is the only scene left by now, so the request is refused with a null operation and an
  // error in the log.
  EXPECT_EQ(f.scenes.UnloadSceneAsync(menu), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "Unloading the last loaded scene"));
}

TEST(SceneManagerLoads, AStartSceneMergedIntoAnAdditiveSceneOnCompletion) {
  // The start-up pattern: the start scene loads a scene additively and, when it completes, merges
  // the scene at list index 0 into the one at index 1.
  Fixture f;
  f.scenes.LoadScene("Menu");
  f.engine.RunFrame();
  auto op = f.scenes.LoadSceneAsync("World", LoadSceneMode::Additive);
  // Set before any frame runs; otherwise the load would finish in the next one.
  op->SetAllowSceneActivation(false);
  // When this runs the list is Menu, World, so Menu is merged into World. This depends on the new
  // scene being in the list before the completion callbacks are called.
  op->OnCompleted(
      [&](AsyncOperation&) { f.scenes.MergeScenes(f.scenes.GetSceneAt(0), f.scenes.GetSceneAt(1)); });
  f.engine.RunFrames(2);
  EXPECT_FALSE(op->isDone()) << "a load waits while scene activation is not allowed";
  // Progress stops short of 1 while the load is held back, so code that waits for 1 before
  // allowing activation would wait forever.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(SceneObject::Find("world-a"));
  op->SetAllowSceneActivation(true);
  f.engine.RunFrame();
  EXPECT_TRUE(op->isDone());
  EXPECT_THAT(Names(f.scenes.loadedScenes()), ElementsAre("World")) << "one scene remains";
  EXPECT_EQ(SceneObject::Find("menu-root")->scene(), f.scenes.GetSceneByName("World"));
  // Menu was active until the merge, and its role passed to the scene that took in its objects.
  EXPECT_EQ(f.scenes.GetActiveScene().name(), "World");
}

// A component asks for a single load that will destroy it. The request must not act until its
// frame is over, as Update still writes to its members after the call.
TEST(SceneManagerLoads, LoadingFromInsideAComponentAndUnknownScenes) {
  Fixture f;
  LogCatcher log(f.engine.log());
  class Loader : public Component {
   public:
    void Update() override {
      // Asked for once only, so that a further Update couldn't queue another load.
      if (!done) Engine::Current().scenes().LoadScene("Menu");
      done = true;
      ++updates;
    }
    bool done = false;
    int updates = 0;
  };
  auto o = SceneObject::Create("loader");
  Loader& l = o->AddComponent<Loader>();
  f.engine.RunFrame();
  EXPECT_TRUE(o) << "the loading component finishes its frame";
  // Has to be read before the next frame, in which the load destroys the component that l refers
  // to.
  EXPECT_EQ(l.updates, 1);
  f.engine.RunFrame();
  EXPECT_FALSE(o);
  // A name that was never registered gives null instead of an operation, so the result must be
  // checked before it is awaited.
  EXPECT_EQ(f.scenes.LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "Scene 'Nowhere' couldn't be loaded"));

  std::vector<std::string> events;
  // Registered after Menu was loaded, so the events list holds only the change to World: first the
  // old scene's unloading, then the new scene's loading.
  f.scenes.AddSceneLoadedListener([&](Scene s, LoadSceneMode m) {
    events.push_back("loaded " + s.name() + (m == LoadSceneMode::Single ? " single" : " additive"));
  });
  f.scenes.AddSceneUnloadedListener([&](Scene s) { events.push_back("unloaded " + s.name()); });
  f.scenes.LoadScene("World");
  f.engine.RunFrame();
  EXPECT_THAT(events, ElementsAre("unloaded Menu", "loaded World single"));
}

class Door : public Component {
 public:
  float width = 0;
  // Keeps this default in the data test, where the value given for it is refused.
  int opens = 0;
};

// One data scene mixes valid entries with a badly typed field and an unregistered component type.
// The faulty parts are logged and skipped while everything around them is still built.
TEST(SceneManagerLoads, ScenesFromData) {
  Fixture f;
  LogCatcher log(f.engine.log());
  ComponentRegistry::Global()
      .Register<Door>("Door")
      .Field("width", &Door::width)
      .Field("opens", &Door::opens);
  // "opens" is a string although the member is an int, and "Robot" is registered nowhere. Both
  // come after valid entries in the same list, and Hinge follows them.
  f.scenes.RegisterSceneData("Yard", nlohmann::ordered_json::parse(R"({"objects": [
      {"name": "Gate", "position": [1, 0, 2], "rotation": [0, 90, 0], "layer": 3, "tag": "Entry",
       "components": [{"type": "Door", "fields": {"width": 1.5, "opens": "often"}}, {"type": "Robot"}],
       "children": [{"name": "Hinge", "active": false}]}]})"));
  f.scenes.LoadScene("Yard");
  f.engine.RunFrame();
  auto gate = SceneObject::Find("Gate");
  ASSERT_TRUE(gate);
  EXPECT_EQ(gate->layer(), 3);
  EXPECT_EQ(gate->tag(), "Entry");
  EXPECT_EQ(gate->transform().position(), Vector3(1, 0, 2));
  EXPECT_NEAR(gate->transform().eulerAngles().y, 90.0f, 1e-3f);
  ASSERT_NE(gate->GetComponent<Door>(), nullptr);
  // The refusal of one field doesn't undo another in the same component. 1.5 has an exact float
  // value, so plain equality is enough.
  EXPECT_EQ(gate->GetComponent<Door>()->width, 1.5f);
  EXPECT_EQ(gate->GetComponent<Door>()->opens, 0) << "a value of the wrong shape is refused";
  EXPECT_TRUE(log.Contains(LogType::Error, "cannot set Door.opens"));
  EXPECT_TRUE(log.Contains(LogType::Warning, "unknown component type 'Robot'"))
      << "unknown types are skipped";
  // Find on a transform also reaches inactive children, which is what allows the flag to be
  // checked.
  Transform* hinge = gate->transform().Find("Hinge");
  ASSERT_NE(hinge, nullptr);
  EXPECT_FALSE(hinge->gameObject().activeSelf());
}

}  // namespace
}  // namespace platform::engine
