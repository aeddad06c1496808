// Instantiate and templates: deep copies with field copies, references remapped inside the tree,
// outside references and shared assets kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/CloneMap.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "tests/platform/engine/SceneTestKit.h"

namespace platform::engine {
namespace {

using testkit::Journal;
using testkit::LogCatcher;
using testkit::Recorder;

// Stands for an asset: only the address matters, as the test compares pointers to tell sharing
// from copying.
struct Mesh {
  int vertices = 0;
};

// A component of a later layer: fields, references and a shared asset.
class Linker : public Component {
 public:
  float speed = 0;
  std::string label;
  Handle<SceneObject> target;             // reference to an object
  // In the tests two Linkers point at each other, so this can't be remapped until both copies
  // exist.
  Handle<Linker> peer;                    // reference to a component
  // Mixes a target inside the tree with one outside, so each element has to be decided on its own.
  std::vector<Handle<Transform>> points;  // references in a container
  std::shared_ptr<Mesh> mesh;             // shared asset
  Component* raw = nullptr;               // fixed by OnCloned
  bool awakeSawPeer = false;
  // The tests set peer after AddComponent, so the flag is false on the original. A true value on
  // the clone can only come from the clone's own Awake.
  void Awake() override { awakeSawPeer = static_cast<bool>(peer); }
  // Called on the copy, with the source component and the map from originals to copies. A plain
  // pointer copied as a field would still point into the original tree, so it is looked up from
  // the original's value and replaced.
  void OnCloned(const Component& original, const CloneMap& map) override {
    raw = map.Find(static_cast<const Linker&>(original).raw);
  }
};

class NoCopy : public Component {
 public:
  // States outright that the type can't be copied. A vector declares its copy operations even for
  // move-only elements, so a type trait would claim it is copyable, while actually copying it
  // fails to compile.
  static constexpr bool kCloneable = false;
  std::vector<std::unique_ptr<int>> owned;
};

// Builds root with a child arm, plus a separate object, and lets the two Linkers refer to each
// other, to the child and to the outsider. The clone must repeat that shape: inner links lead to
// the copies, outer links to the very same object.
TEST(SceneClone, ReferencesInsideTheTreePointIntoTheCloneOutsideOnesStay) {
  Engine engine;
  auto outside = SceneObject::Create("outside");
  auto root = SceneObject::Create("root");
  auto arm = SceneObject::Create("arm");
  arm->transform().SetParent(&root->transform());
  arm->SetLayer(5);
  arm->SetTag("Arm");
  Linker& a = root->AddComponent<Linker>();
  Linker& b = arm->AddComponent<Linker>();
  a.speed = 2.5f;
  a.label = "alpha";
  a.target = arm;
  a.peer = &b;
  // The first point lies inside the cloned tree, the second outside it; the checks below rely on
  // this order.
  a.points = {Handle<Transform>(&arm->transform()), Handle<Transform>(&outside->transform())};
  a.mesh = std::make_shared<Mesh>(Mesh{42});
  // Points to the same component as peer, so the engine's remapping of the handle and the one done
  // by OnCloned can be compared on one target.
  a.raw = &b;
  b.target = outside;
  b.peer = &a;
  root->transform().SetPosition({1, 2, 3});

  Handle<SceneObject> copy = SceneObject::Instantiate(*root);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "root(Clone)");
  // Looked up by its plain name: only the root of a clone gets the "(Clone)" suffix.
  Transform* copyArmT = copy->transform().Find("arm");
  ASSERT_NE(copyArmT, nullptr) << "children are copied with their names";
  SceneObject& copyArm = copyArmT->gameObject();
  EXPECT_EQ(copyArm.layer(), 5);
  EXPECT_EQ(copyArm.tag(), "Arm");
  EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));

  Linker* ca = copy->GetComponent<Linker>();
  Linker* cb = copyArm.GetComponent<Linker>();
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  // Rules out that the lookups return the original components, which would let the field checks
  // below pass for nothing.
  EXPECT_NE(ca, &a);
  EXPECT_EQ(ca->speed, 2.5f) << "fields are copied";
  EXPECT_EQ(ca->label, "alpha");
  EXPECT_EQ(ca->target.get(), &copyArm) << "a reference into the tree points into the clone";
  EXPECT_EQ(ca->peer.get(), cb);
  EXPECT_EQ(cb->peer.get(), ca);
  // Must hold before the two elements are indexed.
  ASSERT_EQ(ca->points.size(), 2u);
  EXPECT_EQ(ca->points[0].get(), copyArmT) << "references inside containers are remapped too";
  EXPECT_EQ(ca->points[1].get(), &outside->transform()) << "a reference outside the tree stays";
  EXPECT_EQ(cb->target.get(), outside.get());
  EXPECT_EQ(ca->mesh.get(), a.mesh.get()) << "assets are shared, not copied";
  EXPECT_EQ(ca->raw, cb) << "OnCloned can remap what the engine cannot see";
  EXPECT_TRUE(ca->awakeSawPeer) << "Awake of the clone runs after the remapping";

  EXPECT_EQ(a.peer.get(), &b) << "the original is untouched";
  // Remapping writes to the copies only; the original's handles still lead into its own tree.
  EXPECT_EQ(a.target.get(), arm.get());
}

// Clones one object in several ways: under a parent, at a given world pose, while inactive, and
// through one of its components.
TEST(SceneClone, ParentPoseActivityAndUncopyableComponents) {
  Engine engine;
  LogCatcher log(engine.log());
  auto journal = std::make_shared<Journal>();
  auto original = SceneObject::Create("o");
  original->AddComponent<Recorder>(journal, "r");
  original->AddComponent<NoCopy>();
  original->transform().SetLocalPosition({0, 1, 0});
  auto holder = SceneObject::Create("holder");
  holder->transform().SetPosition({10, 0, 0});
  // Drops what the original recorded when it was set up, so the later comparison sees only the
  // clone's calls.
  journal->clear();

  // The clone's Recorder writes to the same journal under the same label "r", because the copied
  // journal pointer is shared.
  Handle<SceneObject> child = SceneObject::Instantiate(*original, &holder->transform());
  EXPECT_EQ(child->transform().parent(), &holder->transform());
  EXPECT_EQ(child->transform().localPosition(), Vector3(0, 1, 0)) << "under a parent the local pose is kept";
  // The holder stands at (10, 0, 0) and the kept local offset is (0, 1, 0), which gives (10, 1, 0)
  // in the world.
  EXPECT_EQ(child->transform().position(), Vector3(10, 1, 0));
  EXPECT_EQ(child->GetComponent<NoCopy>(), nullptr) << "a type that cannot be copied is left out";
  // The refusal is reported but doesn't fail the clone: the other components are copied as usual.
  EXPECT_TRUE(log.Contains(LogType::Error, "cannot be copied"));
  EXPECT_EQ(*journal, (Journal{"r.Awake", "r.OnEnable"})) << "the clone wakes inside Instantiate";

  Handle<SceneObject> placed =
      SceneObject::Instantiate(*original, Vector3(5, 5, 5), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(placed->transform().position(), Vector3(5, 5, 5));
  // Compared with a tolerance, since the angle has been through a quaternion and back.
  EXPECT_NEAR(placed->transform().eulerAngles().y, 90.0f, 1e-3f);

  original->SetActive(false);
  // Deactivating the original may record calls of its own, so the journal is emptied after it and
  // before the clone is made.
  journal->clear();
  Handle<SceneObject> sleeping = SceneObject::Instantiate(*original);
  EXPECT_FALSE(sleeping->activeSelf()) << "activity is copied";
  // An inactive clone doesn't wake: neither Awake nor OnEnable is recorded for it.
  EXPECT_TRUE(journal->empty());

  Linker& l = original->AddComponent<Linker>();
  l.speed = 7;
  // The returned pointer is the counterpart of l on the new object. The original is still inactive
  // here, which doesn't prevent copying.
  Linker* twin = SceneObject::Instantiate(l);
  ASSERT_NE(twin, nullptr);
  EXPECT_NE(twin, &l);
  EXPECT_EQ(twin->speed, 7) << "Instantiate of a component answers its copy";
}

// Checks the template itself first, while no clone exists, so that an empty journal and failed
// searches can only be about the template. Cloning and updating come afterwards.
TEST(SceneTemplates, ATemplateLivesOutsideTheScenesAndClonesByPath) {
  Engine engine;
  auto journal = std::make_shared<Journal>();
  // Counts the builder's runs over one Get and two Instantiate calls, which must share a single
  // built template.
  int builds = 0;
  engine.templates().Register("Prefabs/UI/UILobby", [&](SceneObject& root) {
    ++builds;
    root.AddComponent<Recorder>(journal, "t");
    // Created by the ordinary call, yet it belongs to the template once the builder is done:
    // searching for it by name below finds nothing.
    auto panel = SceneObject::Create("Panel");
    panel->transform().SetParent(&root.transform());
    // A link inside the template, which each clone must have redirected to its own Panel.
    root.AddComponent<Linker>().target = panel;
  });
  Handle<SceneObject> t = engine.templates().Get("Prefabs/UI/UILobby");
  ASSERT_TRUE(t);
  // The name is the last segment of the path it was registered under.
  EXPECT_EQ(t->name(), "UILobby");
  EXPECT_TRUE(t->isTemplate());
  EXPECT_FALSE(t->activeInHierarchy()) << "templates are never active";
  // The template's own flag stays on although it is inactive in the hierarchy. Clones copy that
  // flag, so they are active as soon as they are placed in a scene.
  EXPECT_TRUE(t->activeSelf());
  EXPECT_TRUE(journal->empty()) << "template components never wake";
  EXPECT_FALSE(SceneObject::Find("UILobby"));
  EXPECT_FALSE(SceneObject::Find("Panel"));
  EXPECT_EQ(SceneObject::FindObjectOfType<Linker>(true), nullptr) << "find never answers template components";
  EXPECT_EQ(engine.resources().LoadTemplate("Prefabs/UI/UILobby"), t.get()) << "Resources finds templates";

  Handle<SceneObject> lobby = engine.templates().Instantiate("Prefabs/UI/UILobby");
  ASSERT_TRUE(lobby);
  EXPECT_EQ(lobby->name(), "UILobby(Clone)");
  EXPECT_TRUE(lobby->activeInHierarchy());
  EXPECT_EQ(lobby->scene(), engine.scenes().GetActiveScene());
  EXPECT_EQ(lobby->GetComponent<Linker>()->target.get(), &lobby->transform().Find("Panel")->gameObject());
  engine.RunFrames(2);
  // Two frames with one clone give two entries. More would mean that the template is updated as
  // well.
  EXPECT_EQ(testkit::Filter(*journal, "t.Update").size(), 2u);
  // Made only after the updates were counted, so that a second clone doesn't add to them.
  engine.templates().Instantiate("Prefabs/UI/UILobby");
  EXPECT_EQ(builds, 1) << "a builder runs once";
  EXPECT_FALSE(engine.templates().Instantiate("Prefabs/Missing")) << "an unknown path gives an empty handle";
}

// Builds the template from data: the registry maps type names to classes and field names to
// members, so both must be registered before the template is used.
TEST(SceneTemplates, DataTemplatesUseTheRegistry) {
  Engine engine;
  ComponentRegistry::Global()
      .Register<Linker>("Linker")
      .Field("speed", &Linker::speed)
      .Field("label", &Linker::label);
  // The type "Unknown" is listed on purpose: it must not stop the rest of the template from being
  // built. The root has no name in the data and takes LuckDraw from the path.
  engine.templates().RegisterData("Model/LuckDraw", nlohmann::ordered_json::parse(R"({
      "components": [{"type": "Linker", "fields": {"speed": 3, "label": "luck"}}, {"type": "Unknown"}],
      "children": [{"name": "Box", "position": [0, 1, 0], "scale": [2, 2, 2]}]})"));
  Handle<SceneObject> copy = engine.templates().Instantiate("Model/LuckDraw");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "LuckDraw(Clone)");
  ASSERT_NE(copy->GetComponent<Linker>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Linker>()->speed, 3);
  EXPECT_EQ(copy->GetComponent<Linker>()->label, "luck");
  // Lookup by registered name and lookup by C++ type must lead to the same component.
  EXPECT_EQ(copy->GetComponent("Linker"), copy->GetComponent<Linker>());
  Transform* box = copy->transform().Find("Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->localScale(), Vector3(2, 2, 2));
}

// Uses one valid value for every SetField call, so only the field name or the component type can
// be the cause of a refusal.
TEST(SceneTemplates, TheRegistryRefusesUnknownFieldsAndUnregisteredTypes) {
  Engine engine;
  LogCatcher log(engine.log());
  ComponentRegistry::Global().Register<Linker>("Linker").Field("speed", &Linker::speed);
  // Local to the test and never registered, yet it can still be added through C++ because
  // AddComponent with a type argument doesn't need the registry.
  class Unlisted : public Component {};
  auto o = SceneObject::Create("o");
  Linker& linker = o->AddComponent<Linker>();
  Unlisted& unlisted = o->AddComponent<Unlisted>();
  const auto three = nlohmann::ordered_json(3);
  // An integer in the data is accepted for a float field.
  EXPECT_TRUE(ComponentRegistry::Global().SetField(linker, "speed", three));
  EXPECT_FALSE(ComponentRegistry::Global().SetField(linker, "colour", three));
  EXPECT_TRUE(log.Contains(LogType::Error, "Linker has no field 'colour'"));
  // Its log line names the type through the registry itself: no lock may be held while logging.
  EXPECT_FALSE(ComponentRegistry::Global().SetField(unlisted, "speed", three));
  EXPECT_TRUE(log.Contains(LogType::Error, "Unlisted is not a registered component type"));
  // Adding by an unknown name answers null, so callers that use names from data must check the
  // result.
  EXPECT_EQ(ComponentRegistry::Global().AddComponent(*o, "NoSuchType"), nullptr);
}

}  // namespace
}  // namespace platform::engine
