// Scene objects: handles, deferred and delayed destroy, activation callbacks, finding, components.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "tests/platform/engine/SceneTestKit.h"

namespace platform::engine {
namespace {

using ::testing::ElementsAre;
using testkit::Journal;
using testkit::LogCatcher;
using testkit::Recorder;

// The plain reference r dangles once the frame has run, so every check after RunFrame goes through
// a handle or the journal.
TEST(SceneHandles, AHandleTestsFalseOnceItsObjectIsDestroyedAtTheEndOfTheFrame) {
  Engine engine;
  auto journal = std::make_shared<Journal>();
  Handle<SceneObject> o = SceneObject::Create("o");
  // The journal is shared with the Recorder, so the entries it wrote while dying can still be read
  // after it is gone.
  Recorder& r = o->AddComponent<Recorder>(journal);
  Handle<Recorder> rh = &r;
  Handle<Component> asBase = rh;
  auto child = SceneObject::Create("child");
  child->transform().SetParent(&o->transform());

  // Destroy only marks the object. The handle stays true and destroyRequested() turns true until
  // RunFrame finishes, so code later in the same frame can still use the object.
  SceneObject::Destroy(o);
  EXPECT_TRUE(o) << "Destroy is deferred: the object lives until the end of the frame";
  EXPECT_TRUE(o->destroyRequested());
  engine.RunFrame();
  EXPECT_FALSE(o);
  EXPECT_FALSE(rh) << "its components die with it";
  EXPECT_FALSE(asBase);
  EXPECT_FALSE(child) << "its children die with it";
  EXPECT_TRUE(o == nullptr);
  EXPECT_EQ(o.get(), nullptr);
  EXPECT_EQ(engine.objectCount(), 0u);
  // The filter text picks out OnDisable and OnDestroy and drops the other calls of that frame. The
  // order matters: a component is disabled before it is destroyed.
  EXPECT_THAT(testkit::Filter(*journal, "r.OnD"), ElementsAre("r.OnDisable", "r.OnDestroy"));
  EXPECT_EQ(testkit::Filter(*journal, "r.Update").size(), 1u)
      << "it still updates in the frame it is destroyed";
}

TEST(SceneHandles, DelayedDestroyWaitsForItsTime) {
  Engine engine;
  auto o = SceneObject::Create("o");
  SceneObject::Destroy(o, 0.5f);  // t = 0.5 s is frame 15
  // At 30 frames a second, 14 frames reach about 0.467 s, still short of 0.5 s. The next frame
  // reaches 0.5 s and the object goes at its end.
  engine.RunFrames(14);
  EXPECT_TRUE(o) << "alive before its delay";
  EXPECT_TRUE(SceneObject::Find("o")) << "still findable while waiting";
  engine.RunFrame();
  EXPECT_FALSE(o) << "destroyed at the end of the first frame at or after the delay";
}

TEST(SceneHandles, DestroyingAComponentLeavesTheObject) {
  Engine engine;
  LogCatcher log(engine.log());
  auto journal = std::make_shared<Journal>();
  auto o = SceneObject::Create("o");
  Handle<Recorder> r = &o->AddComponent<Recorder>(journal);
  SceneObject::Destroy(r);
  // The transform can't be removed on its own. The request is refused with a logged error right
  // away, before any frame runs, and the object keeps its transform.
  SceneObject::Destroy(&o->transform());
  EXPECT_TRUE(log.Contains(LogType::Error, "Destroying the transform component is not permitted"));
  engine.RunFrame();
  EXPECT_FALSE(r);
  EXPECT_TRUE(o);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  // The Transform counts as a component, so an object with nothing else added reports 1, not 0.
  EXPECT_EQ(o->componentCount(), 1u) << "only the Transform is left";
}

TEST(SceneHandles, HandlesCompareByIdentityAndHash) {
  Engine engine;
  auto a = SceneObject::Create("a");
  auto b = SceneObject::Create("b");
  Handle<SceneObject> a2 = a.get();
  EXPECT_TRUE(a == a2);
  EXPECT_FALSE(a == b);
  // a and a2 name the same object and hash alike, so three handles give two entries.
  std::unordered_set<Handle<SceneObject>> set{a, a2, b};
  EXPECT_EQ(set.size(), 2u);
  Handle<SceneObject> empty;
  EXPECT_FALSE(empty);
  EXPECT_TRUE(empty == nullptr);
  // DestroyImmediate needs no frame: a2, a separate handle, tests false on the very next line. Two
  // handles to the same dead object still compare equal.
  SceneObject::DestroyImmediate(a.get());
  EXPECT_FALSE(a2) << "every handle to the object sees the destroy";
  EXPECT_TRUE(a == a2) << "identity survives the object";
}

TEST(SceneActivation, CallbacksFollowActivityInTheHierarchy) {
  Engine engine;
  auto journal = std::make_shared<Journal>();
  auto parent = SceneObject::Create("parent");
  auto child = SceneObject::Create("child");
  child->transform().SetParent(&parent->transform());
  // Deactivating the child before adding the component is what holds Awake back. SetActive(true)
  // below then delivers Awake and OnEnable at once, without a frame.
  child->SetActive(false);
  child->AddComponent<Recorder>(journal, "c");
  EXPECT_TRUE(journal->empty()) << "no Awake on an inactive object";

  child->SetActive(true);
  EXPECT_THAT(*journal, ElementsAre("c.Awake", "c.OnEnable"));
  journal->clear();
  // Switching off the parent leaves the child's own flag set and changes only its activity in the
  // hierarchy. OnDisable arrives during the call itself, as no frame has run yet.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_THAT(*journal, ElementsAre("c.OnDisable"));
  engine.RunFrames(2);
  EXPECT_THAT(*journal, ElementsAre("c.OnDisable")) << "no Start or Update while inactive";
  journal->clear();
  // No frame has run while the child was active, so its Start is still owed. Reactivation sends
  // OnEnable again but not Awake, and the following frame supplies the single Start.
  parent->SetActive(true);
  engine.RunFrame();
  EXPECT_THAT(testkit::Filter(*journal, "c.O"), ElementsAre("c.OnEnable", "c.OnGUI"));
  EXPECT_EQ(testkit::Filter(*journal, "c.Start").size(), 1u);
  EXPECT_EQ(testkit::Filter(*journal, "c.Awake").size(), 0u) << "Awake runs once";

  journal->clear();
  Recorder* r = child->GetComponent<Recorder>();
  // The object stays active here and only the component is switched off. That is enough to stop
  // Update and OnGUI, leaving OnDisable as the sole entry.
  r->SetEnabled(false);
  engine.RunFrame();
  EXPECT_THAT(*journal, ElementsAre("c.OnDisable")) << "a disabled component gets no per-frame calls";
  EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST(SceneActivation, ADisabledComponentStartsWhenFirstEnabled) {
  Engine engine;
  auto journal = std::make_shared<Journal>();
  auto o = SceneObject::Create("o");
  Recorder& r = o->AddComponent<Recorder>(journal);
  // Disabling before the first frame means Start is postponed, not lost: it runs in the first
  // frame after the component is enabled.
  r.SetEnabled(false);
  engine.RunFrame();
  EXPECT_TRUE(testkit::Filter(*journal, "r.Start").empty());
  r.SetEnabled(true);
  engine.RunFrame();
  EXPECT_EQ(testkit::Filter(*journal, "r.Start").size(), 1u);
}

TEST(SceneFind, ByNameAndPathOverActiveObjects) {
  Engine engine;
  auto a = SceneObject::Create("A");
  auto b = SceneObject::Create("B");
  auto c = SceneObject::Create("C");
  // The tree is A > B > C, with the inactive Hidden as a second child of A.
  b->transform().SetParent(&a->transform());
  c->transform().SetParent(&b->transform());
  auto hidden = SceneObject::Create("Hidden");
  hidden->transform().SetParent(&a->transform());
  hidden->SetActive(false);

  // A bare name matches at any depth, since C sits two levels down. A path with slashes must match
  // the chain of parents.
  EXPECT_EQ(SceneObject::Find("C").get(), c.get());
  EXPECT_EQ(SceneObject::Find("A/B/C").get(), c.get());
  EXPECT_EQ(SceneObject::Find("/A/B").get(), b.get());
  // B exists but has a parent, so the anchored path finds nothing, although the same search
  // without the slash could reach it.
  EXPECT_FALSE(SceneObject::Find("/B")) << "a leading slash anchors at a root";
  EXPECT_FALSE(SceneObject::Find("Hidden")) << "global find sees active objects only";
  EXPECT_FALSE(SceneObject::Find("Nope"));
  EXPECT_EQ(a->transform().Find("Hidden"), &hidden->transform())
      << "Transform::Find includes inactive children";
  // The path is relative to the transform it is called on, so it starts at A's children and leaves
  // out A itself. A miss gives nullptr.
  EXPECT_EQ(a->transform().Find("B/C"), &c->transform());
  EXPECT_EQ(a->transform().Find("B/X"), nullptr);

  c->SetTag("Player");
  EXPECT_EQ(SceneObject::FindWithTag("Player").get(), c.get());
  EXPECT_EQ(SceneObject::FindGameObjectsWithTag("Player").size(), 1u);
}

// The id tells the tests which instance a search returned.
class Marker : public Component {
 public:
  int id = 0;
};
// Adds nothing of its own; it is there to show that a search for Marker also matches derived
// types.
class SubMarker : public Marker {};

TEST(SceneFind, ComponentsByTypeInChildrenParentsAndGlobally) {
  Engine engine;
  auto root = SceneObject::Create("root");
  auto mid = SceneObject::Create("mid");
  auto leaf = SceneObject::Create("leaf");
  mid->transform().SetParent(&root->transform());
  leaf->transform().SetParent(&mid->transform());
  // The leaf gets its component before mid does, although it is deeper and was created later.
  // Hierarchy order therefore finds id 2 first and component creation order finds id 1, so the two
  // kinds of search can be told apart.
  leaf->AddComponent<Marker>().id = 1;
  mid->AddComponent<SubMarker>().id = 2;

  EXPECT_EQ(root->GetComponentInChildren<Marker>()->id, 2) << "depth-first, the nearer object first";
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);
  EXPECT_EQ(leaf->GetComponentInParent<SubMarker>()->id, 2);
  EXPECT_EQ(leaf->GetComponentInChildren<Marker>()->id, 1) << "self first";
  // This also makes the leaf inactive in the hierarchy, so the search from root finds neither
  // marker instead of falling through to id 1.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true)->id, 2) << "includeInactive searches inactive objects";
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(), nullptr) << "global find skips inactive objects";
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(true)->id, 1);
  mid->SetActive(true);
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>()->id, 1) << "creation order";
  EXPECT_EQ(SceneObject::FindObjectsOfType<Marker>().size(), 2u);
  EXPECT_EQ(SceneObject::FindObjectOfType<Transform>(), &root->transform());
}

TEST(SceneObjects, FlagsAndLayers) {
  Engine engine;
  LogCatcher log(engine.log());
  auto o = SceneObject::Create();
  EXPECT_EQ(o->name(), "New Game Object");
  EXPECT_EQ(o->tag(), "Untagged");
  o->SetLayer(31);
  // 31 is the highest layer accepted. The refused call leaves the earlier value in place and logs
  // one error instead of throwing.
  o->SetLayer(32);
  EXPECT_EQ(o->layer(), 31) << "layers outside 0..31 are refused";
  EXPECT_EQ(log.Count(LogType::Error), 1);
  o->SetHideFlags(HideFlags::HideInHierarchy | HideFlags::DontSave);
  // The cast checks the number behind the combined flags, so renumbering the enum fails here even
  // if the names stay the same.
  EXPECT_EQ(static_cast<int>(o->hideFlags()), 53);
  o->SetStatic(true);
  EXPECT_TRUE(o->isStatic());
  EXPECT_GT(o->GetInstanceID(), 0);
  // An object and its transform have separate instance ids, so an id names one or the other, never
  // both.
  EXPECT_NE(o->GetInstanceID(), o->transform().GetInstanceID());
}

// A Transform with one extra field, enough to be a distinct type for the replacement test.
class WideTransform : public Transform {
 public:
  float width = 1.0f;
};

TEST(SceneObjects, ATransformSubtypeReplacesTheTransform) {
  Engine engine;
  auto parent = SceneObject::Create("parent");
  auto o = SceneObject::Create("o");
  auto child = SceneObject::Create("child");
  o->transform().SetParent(&parent->transform());
  child->transform().SetParent(&o->transform());
  // The parent, the child and the pose are all set before the swap, so that the new transform has
  // something to take over.
  o->transform().SetLocalPosition({1, 2, 3});
  // Adding a Transform subtype swaps out the existing transform instead of adding a second one, so
  // the component count stays 1. A Transform pointer taken before this call no longer names the
  // object's transform; read transform() again.
  WideTransform& w = o->AddComponent<WideTransform>();
  EXPECT_EQ(&o->transform(), &w);
  EXPECT_EQ(o->GetComponent<Transform>(), &w);
  EXPECT_EQ(o->componentCount(), 1u);
  EXPECT_EQ(w.parent(), &parent->transform()) << "the hierarchy is kept";
  // Links are checked in both directions: the parent's child list and the child's parent pointer
  // must both lead to the new transform, not the old one.
  EXPECT_EQ(parent->transform().GetChild(0), &w);
  EXPECT_EQ(child->transform().parent(), &w);
  EXPECT_EQ(w.localPosition(), Vector3(1, 2, 3)) << "the local pose is kept";
}

}  // namespace
}  // namespace platform::engine
