// Renderers' materials, particle playback, animator state and events, immediate-mode labels, static
// batching, lights and the sky slot.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/AnimationEventReceiver.h"
#include "platform/render/Animator.h"
#include "platform/render/AnimatorOverrideController.h"
#include "platform/render/GuiLabels.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/StaticBatching.h"

namespace platform::render {
namespace {

using platform::engine::Color;
using platform::engine::Engine;
using platform::engine::SceneObject;

// Googletest builds a new fixture for each test, so every test body starts with its own Engine,
// constructed before any scene object the body creates. The engine drives the components through
// its frames, while some tests call a component's own methods directly.
class ComponentsTest : public ::testing::Test {
 protected:
  // Labels and render settings are reached through static calls and would outlive the fixture, so
  // a sky set by one test could reach the next. This runs before the engine member is destroyed.
  void TearDown() override {
    GuiLabels::Reset();
    RenderSettings::Reset();
  }
  Engine engine;
};

TEST_F(ComponentsTest, RendererMaterialsAreCopiedOnFirstAccess) {
  auto shared = std::make_shared<Material>("Standard");
  shared->name = "wall";
  auto a = SceneObject::Create("a");
  auto& ra = a->AddComponent<MeshRenderer>();
  // The null slot checks that copying skips gaps, and the repeated material checks that a later
  // slot is coloured too, not just the first.
  ra.SetSharedMaterials({shared, nullptr, shared});
  auto b = SceneObject::Create("b");
  auto& rb = b->AddComponent<MeshRenderer>();
  rb.SetSharedMaterial(shared);

  // Writing a colour is what triggers the copy. From here on sharedMaterials() returns the
  // renderer's own instances, while rb still holds the original.
  ra.SetColorOnAllMaterials(Color(1, 0, 0, 1));
  const auto& own = ra.sharedMaterials();
  ASSERT_EQ(own.size(), 3u);
  EXPECT_NE(own[0], shared) << "the renderer got its own copy";
  EXPECT_EQ(own[0]->name, "wall (Instance)");
  EXPECT_EQ(own[1], nullptr) << "empty slots stay empty";
  EXPECT_EQ(own[2]->GetColor("_Color"), Color(1, 0, 0, 1)) << "every slot gets the colour";
  EXPECT_EQ(shared->color(), Color(1, 1, 1, 1)) << "the shared material is untouched";
  EXPECT_EQ(rb.sharedMaterial(), shared);
  EXPECT_EQ(ra.material(), own[0]) << "copies are made once";
  ra.shadowCastingMode = ShadowCastingMode::Off;
  ra.receiveShadows = false;
  EXPECT_FALSE(ra.receiveShadows);
}

TEST_F(ComponentsTest, RendererBoundsFollowTheMeshAndTransform) {
  auto obj = SceneObject::Create("box");
  auto mesh = std::make_shared<Mesh>();
  // Two opposite corners are enough for a box of size 2 on each axis, centred on the origin.
  // Doubling the x scale makes it 4 x 2 x 2, and the position moves its centre to x = 10.
  mesh->SetVertices({{-1, -1, -1}, {1, 1, 1}});
  obj->AddComponent<MeshFilter>().SetSharedMesh(mesh);
  auto& renderer = obj->AddComponent<MeshRenderer>();
  obj->transform().SetPosition({10, 0, 0});
  obj->transform().SetLocalScale({2, 1, 1});
  EXPECT_EQ(renderer.bounds().center, platform::engine::Vector3(10, 0, 0));
  EXPECT_EQ(renderer.bounds().size(), platform::engine::Vector3(4, 2, 2));
}

TEST_F(ComponentsTest, ParticleSystemPlaysOnTheEngineClock) {
  auto obj = SceneObject::Create("fx");
  auto& ps = obj->AddComponent<ParticleSystem>();
  auto child = SceneObject::Create("child");
  // The parent link is what lets a call on the outer system reach the inner one.
  child->transform().SetParent(&obj->transform());
  auto& inner = child->AddComponent<ParticleSystem>();
  EXPECT_TRUE(ps.isPlaying()) << "plays on awake";
  ps.startLifetime = 2.4f;
  ps.scalingMode = ParticleSystemScalingMode::Local;
  engine.RunFrames(3);
  EXPECT_NEAR(ps.time(), 3 * engine.clock().deltaTime(), 1e-4f) << "time advances with the frame time";

  // Without an argument the call covers the children as well, unlike Play(false) below.
  ps.Stop();
  EXPECT_TRUE(ps.isStopped());
  EXPECT_EQ(inner.time(), 0.0f) << "Stop reaches the children";
  // A time other than zero gives the last check its meaning: a 0 there can only come from the
  // restart rewinding the system.
  ps.SetTime(0.5f);
  ps.Play(false);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FALSE(inner.isPlaying()) << "without children only this system plays";
  // The count is compared with this reading, so the plays made so far do not matter.
  const int plays = ps.playCount();
  obj->SetActive(false);
  obj->SetActive(true);
  EXPECT_EQ(ps.playCount(), plays + 1) << "re-enabling restarts a play-on-awake system";
  EXPECT_EQ(ps.time(), 0.0f);
}

// Records the string of each clip-end event. It sits on the same object as the Animator and is
// reached through the AnimationEventReceiver interface; events with another function name are
// dropped.
class ClipEndListener : public platform::engine::Component, public AnimationEventReceiver {
 public:
  std::vector<std::string> completed;
  void OnAnimationEvent(const AnimationEvent& e) override {
    if (e.functionName == "OnAnimationComplete") completed.push_back(e.stringParameter);
  }
};

TEST_F(ComponentsTest, AnimatorOverrideClipsAndClipEndEvents) {
  auto base = std::make_shared<RuntimeAnimatorController>("guide");
  auto idle = std::make_shared<AnimationClip>("idle", 1.0f, true);
  auto wave = std::make_shared<AnimationClip>("wave", 0.5f);
  base->AddClip(idle);
  base->AddClip(wave);

  // As a guide does: an override controller over the animator's controller lists the clips; each clip gets an
  // event at its end.
  AnimatorOverrideController overrides(base);
  ASSERT_EQ(overrides.animationClips().size(), 2u);
  // No override is set yet, so these are the base controller's own clips, and the events added
  // here fire when the animator plays the base. After SetOverride, the second entry would be the
  // replacement and "wave" would get no event.
  for (const auto& clip : overrides.animationClips()) {
    clip->AddEvent({clip->length, "OnAnimationComplete", clip->name});
  }
  auto replacement = std::make_shared<AnimationClip>("wave2", 0.7f);
  // The override is keyed by the original clip's name. The clip list then shows the replacement in
  // the same position, while GetOverrides() still gives the original as the first of the pair.
  overrides.SetOverride("wave", replacement);
  EXPECT_EQ(overrides.animationClips()[1], replacement);
  EXPECT_EQ(overrides.GetOverrides()[1].first, wave);

  auto obj = SceneObject::Create("guide");
  auto& listener = obj->AddComponent<ClipEndListener>();
  auto& animator = obj->AddComponent<Animator>();
  // The animator gets the base, not the override controller, so "wave" plays here and not "wave2".
  animator.SetRuntimeAnimatorController(base);
  animator.SetInteger("Animation_Int", 2);
  EXPECT_EQ(animator.GetInteger("Animation_Int"), 2);
  EXPECT_EQ(animator.GetInteger("Unknown"), 0);
  EXPECT_EQ(animator.currentClip(), idle) << "the first clip is the default state";

  animator.Advance(0.9f);
  EXPECT_TRUE(listener.completed.empty());
  // The total is now 1.1 s, just past the 1.0 s end of "idle", which leaves the loop 0.1 s into
  // its second pass.
  animator.Advance(0.2f);
  EXPECT_EQ(listener.completed, (std::vector<std::string>{"idle"})) << "the end event fires as the clip ends";
  // One long step from 1.1 s to 3.1 s crosses the ends at 2.0 and 3.0, and each must fire: 1 + 2 =
  // 3 events.
  animator.Advance(2.0f);
  EXPECT_EQ(listener.completed.size(), 3u) << "a looping clip ends once per pass";
  ASSERT_TRUE(animator.Play("wave"));
  // This step passes the 0.5 s end of "wave" and adds the fourth event; the next step must add
  // none.
  animator.Advance(1.0f);
  animator.Advance(1.0f);
  EXPECT_EQ(listener.completed.back(), "wave");
  EXPECT_EQ(listener.completed.size(), 4u) << "a clip that does not loop ends once";
  EXPECT_FALSE(animator.Play("missing"));

  // Playback also runs on the engine's frames.
  animator.Play("idle");
  // The last entry is "wave" until now, so "idle" at the back proves that a frame fired it. The
  // frames together must last long enough to reach the clip's end.
  engine.RunFrames(35);
  EXPECT_EQ(listener.completed.back(), "idle");
}

// Issues one label for each OnGUI call, so the number of labels shows how many calls the frame
// made.
class LabelDrawer : public platform::engine::Component {
 public:
  std::string text = "Skeleton Confidence: \n";
  void OnGUI() override { GuiLabels::Label({10, 20, 300, 40}, text, 32, Color(1, 1, 0, 1)); }
};

TEST_F(ComponentsTest, LabelsAreRecordedPerFrame) {
  auto obj = SceneObject::Create("panel");
  auto& drawer = obj->AddComponent<LabelDrawer>();
  engine.RunFrame();
  ASSERT_EQ(GuiLabels::labels().size(), 1u);
  // The reference points into the recorded list, so it is read before the next frame replaces the
  // contents.
  const GuiLabel& label = GuiLabels::labels()[0];
  EXPECT_EQ(label.text, "Skeleton Confidence: \n");
  EXPECT_EQ(label.fontSize, 32);
  EXPECT_EQ(label.color, Color(1, 1, 0, 1));
  EXPECT_EQ(label.rect.width, 300);
  EXPECT_EQ(label.frame, engine.clock().frameCount());
  engine.RunFrame();
  EXPECT_EQ(GuiLabels::labels().size(), 1u) << "each frame holds only its own labels";
  // With no Label call at all the list must still empty, so clearing cannot depend on a new label
  // arriving.
  drawer.SetEnabled(false);
  engine.RunFrame();
  EXPECT_TRUE(GuiLabels::labels().empty()) << "a frame without drawing has no labels";
}

TEST_F(ComponentsTest, StaticBatchingMarksStaticRenderers) {
  auto root = SceneObject::Create("RealWorldRoot");
  auto a = SceneObject::Create("a");
  a->transform().SetParent(&root->transform());
  a->SetStatic(true);
  auto& ra = a->AddComponent<MeshRenderer>();
  auto b = SceneObject::Create("b");
  b->transform().SetParent(&root->transform());
  auto& rb = b->AddComponent<MeshRenderer>();
  // The counter is static and TearDown does not reset it, so only its increase is checked. Combine
  // itself returns the number of renderers batched, here 1 of 2.
  const auto calls = StaticBatching::combineCount();
  EXPECT_EQ(StaticBatching::Combine(*root), 1);
  EXPECT_TRUE(ra.isPartOfStaticBatch());
  EXPECT_FALSE(rb.isPartOfStaticBatch()) << "only static objects are batched";
  EXPECT_EQ(StaticBatching::combineCount(), calls + 1);
}

TEST_F(ComponentsTest, LightLineAndSkySettingsAreKept) {
  auto sun = SceneObject::Create("sun");
  auto& light = sun->AddComponent<Light>();
  light.type = LightType::Directional;
  light.shadows = LightShadows::Soft;
  light.shadowStrength = 0.6f;
  // The light keeps no separate rotation: the value is read back from its object's transform.
  light.SetRotation(platform::engine::Quaternion::Euler(50, 30, 0));
  EXPECT_EQ(sun->transform().eulerAngles(), platform::engine::Vector3(50, 30, 0));

  auto lineObj = SceneObject::Create("Lines");
  auto& line = lineObj->AddComponent<LineRenderer>();
  line.SetPositionCount(2);
  line.SetPosition(1, {0, 1, 0});
  // With two positions only indexes 0 and 1 exist. The write is dropped without growing the line,
  // and reading the same index gives a zero vector.
  line.SetPosition(5, {9, 9, 9});
  EXPECT_EQ(line.GetPosition(1), platform::engine::Vector3(0, 1, 0));
  EXPECT_EQ(line.GetPosition(5), platform::engine::Vector3()) << "indexes outside the line are ignored";

  auto sky = std::make_shared<Material>("Skybox/Procedural");
  RenderSettings::SetSkybox(sky);
  EXPECT_EQ(RenderSettings::skybox(), sky);
}

}  // namespace
}  // namespace platform::render

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderComponentTypes.h"

namespace platform::render {
namespace {

TEST_F(ComponentsTest, ComponentsCanBeMadeFromData) {
  // Registration has to come first, because the registry creates components by type name.
  RenderComponentTypes::Register();
  auto& registry = platform::engine::ComponentRegistry::Global();
  auto obj = SceneObject::Create("from-data");
  // The registry returns a base type, so the cast also checks that the right class was made. The
  // assertion stops the test before a null pointer is dereferenced.
  auto* camera = dynamic_cast<Camera*>(registry.AddComponent(*obj, "Camera"));
  ASSERT_NE(camera, nullptr) << "Camera is registered by name";
  const auto fields = nlohmann::ordered_json::parse(
      R"({"fieldOfView": 45, "cullingMask": 4096, "backgroundColor": [0, 0, 0, 1], "clearFlags": 1})");
  // The result is the number of fields set, one for each of the four keys. The number 1 becomes an
  // enum value and the four-element array a colour.
  EXPECT_EQ(registry.SetFields(*camera, fields), 4);
  EXPECT_EQ(camera->fieldOfView, 45);
  EXPECT_EQ(camera->cullingMask, 4096);
  EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
  EXPECT_EQ(camera->backgroundColor, Color(0, 0, 0, 1));

  auto* ps = dynamic_cast<ParticleSystem*>(registry.AddComponent(*obj, "ParticleSystem"));
  ASSERT_NE(ps, nullptr);
  // A colour may also be an object with named channels, here without "a". The plain string below
  // has neither shape and gives false.
  EXPECT_TRUE(
      registry.SetField(*ps, "startColor", nlohmann::ordered_json::parse(R"({"r": 1, "g": 0.5, "b": 0})")));
  EXPECT_EQ(ps->startColor, Color(1, 0.5f, 0, 1)) << "alpha defaults to 1";
  EXPECT_FALSE(registry.SetField(*ps, "startColor", nlohmann::ordered_json("red")))
      << "a wrong shape is refused";
  // These types are only looked up by name; none is created.
  for (const char* type : {"MeshFilter", "MeshRenderer", "SkinnedMeshRenderer", "ParticleSystemRenderer",
                           "LineRenderer", "SpriteRenderer", "Light", "Animator", "TextMesh"}) {
    EXPECT_TRUE(registry.HasType(type)) << type;
  }
}

}  // namespace
}  // namespace platform::render
