// The local red-envelope rain (its start once, a tap on the rain, the fireworks' pause of the rain's taps,
// hiding and showing it again, the prize panel) and the photo targets (their geometry, following the camera
// and the retake notice).
#include <gtest/gtest.h>

#include <cmath>

#include "SceneCamerasFixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/Quaternion.h"
#include "platform/physics/Collider.h"
#include "ui/ModelRain.h"
#include "ui/PhotoTarget.h"
#include "ui/UIMessageBox.h"

namespace uitest {
namespace {

using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector2;
using platform::engine::Vector3;

// Holds what the rain tests share: a component made fresh in each test, a tap in the middle of the
// screen, and two lookups by object name that show what the rain has put into the scene.
class LocalRainTest : public SceneCamerasFixture {
 protected:
  // The component sits on its own object, named "Rain" here. The rain it starts is a separate
  // object found under kRainName, and OnYuClick makes it, so after this call there is nothing to
  // tap yet.
  ModelRain& Rain() {
    ModelRain::RegisterType();
    return SceneObject::Create("Rain")->AddComponent<ModelRain>();
  }
  // A tap is queued input, so frames have to run before its effect can be checked. Halving the
  // screen size keeps the tap in the middle whatever resolution the engine uses.
  void TapCentre() {
    engine_.input().QueueTap(0, Vector2{engine_.screen().width() / 2.0f, engine_.screen().height() / 2.0f});
    engine_.RunFrames(3);
  }
  // Find passes over hidden objects, as the restart test shows with a rain that is hidden but
  // still held by a handle. False therefore means gone or hidden.
  static bool Exists(const char* name) { return static_cast<bool>(SceneObject::Find(name)); }
  // False when the rain is missing or hidden as well as when its collider is off. The test that
  // expects false first asserts that the rain exists.
  static bool RainTakesTaps() {
    auto rain = SceneObject::Find(ModelRain::kRainName);
    return rain && rain->GetComponent<platform::physics::Collider>()->enabled();
  }
};

// Steps through one full cycle on the engine clock. The log line "111111111" marks a tap that
// reached the rain, so its count tells a tap taken from a tap ignored.
TEST_F(LocalRainTest, ATapOnTheRainShowsTheFireworksAndPausesTheRainsTaps) {
  ModelRain& rain = Rain();
  rain.OnRainClick(0, 2, 3);
  EXPECT_FALSE(rain.rain) << "more draws made than there are: nothing";
  TapCentre();
  EXPECT_EQ(Logged("111111111"), 0) << "no rain, nothing to tap";
  rain.OnYuClick();
  ASSERT_TRUE(Exists(ModelRain::kRainName));
  ASSERT_TRUE(Exists(ModelRain::kLuckDrawName));
  engine_.RunFrame();  // the rain's collider reaches the physics world
  TapCentre();
  EXPECT_EQ(Logged("111111111"), 1);
  EXPECT_TRUE(Exists(ModelRain::kFireworksName));
  EXPECT_FALSE(RainTakesTaps()) << "the rain takes no taps while the fireworks show";
  // The waits add up from the first tap: 1.0 s is inside the fireworks' 5 s, so the next tap must
  // leave the count at 1.
  RunUntil(Now() + 1.0);
  TapCentre();
  EXPECT_EQ(Logged("111111111"), 1);
  // Now at least 3 s after the start, which is when the start-draw object goes, while the
  // fireworks still have about 2 s left.
  RunUntil(Now() + 2.0);
  EXPECT_FALSE(Exists(ModelRain::kLuckDrawName)) << "the start-draw object stays 3 s";
  // 1.0 + 2.0 + 2.2 = 5.2 s, just past the fireworks' 5 s. Shortening one of these waits without
  // lengthening another would check before they end.
  RunUntil(Now() + 2.2);
  EXPECT_FALSE(Exists(ModelRain::kFireworksName)) << "the fireworks stay 5 s";
  EXPECT_TRUE(RainTakesTaps());
  TapCentre();
  EXPECT_EQ(Logged("111111111"), 2) << "the rain takes taps again";
}

TEST_F(LocalRainTest, TheRainStartsOnceAndComesBackWhenHidden) {
  ModelRain& rain = Rain();
  rain.OnYuClick();
  // The handle is taken while the rain is visible, because a lookup by name no longer finds it
  // once OnDeleteRainClick has hidden it.
  Handle<SceneObject> first = SceneObject::Find(ModelRain::kRainName);
  rain.OnDeleteRainClick();
  EXPECT_FALSE(first->activeSelf());
  rain.OnYuClick();
  EXPECT_FALSE(Exists(ModelRain::kRainName)) << "a second start makes no second rain, also after hiding";
  rain.OnEnterAera();
  EXPECT_TRUE(first->activeSelf());
  // Comparing the objects themselves shows that the hidden rain was shown again, not replaced by a
  // new one of the same name.
  EXPECT_EQ(SceneObject::Find(ModelRain::kRainName).get(), first.get());
}

TEST_F(LocalRainTest, APrizePutsThePrizePanelUnderItsHolder) {
  ModelRain& rain = Rain();
  Handle<SceneObject> holder = SceneObject::Create(ModelRain::kPrizePanelHolderName);
  // The holder is moved off the origin so the two ways of parenting differ: a panel that kept a
  // world position at the origin would get local position (-5, -5, -5) instead of (0, 0, 0).
  holder->transform().SetPosition({5, 5, 5});
  rain.OnLuckyDrawClick(true, "", "postcard");
  auto* panel = holder->transform().Find("PanelRedPackets(Clone)");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->localPosition(), (Vector3{0, 0, 0})) << "placed in its holder, not kept where it was";
  EXPECT_FALSE(Exists(ModelRain::kFireworksName));
}

class PhotoTargetTest : public SceneCamerasFixture {
 protected:
  PhotoTarget& Targets() {
    PhotoTarget* targets = PhotoTarget::Instance();
    EXPECT_NE(targets, nullptr);
    return *targets;
  }
};

// The camera's 20 degree heading is the start of the fan, so the targets stand at 20, 55 and 90
// degrees. The first is offset by about (1.03, 0, 2.82) from the centre, the last by (3, 0, 0).
TEST_F(PhotoTargetTest, TheTargetsStandThreeMetresAwayAt35DegreeSteps) {
  arCamera_->transform().SetPositionAndRotation({2, 1, -4}, platform::engine::Quaternion::Euler(0, 20, 0));
  vireCamera_->transform().SetPositionAndRotation({2, 1, -4}, platform::engine::Quaternion::Euler(0, 20, 0));
  PhotoTarget& targets = Targets();
  EXPECT_FALSE(targets.gameObject().activeSelf()) << "made hidden";
  EXPECT_EQ(targets.gameObject().name(), "PhotoTarget");
  targets.Show();
  ASSERT_EQ(targets.m_Targets.size(), 3u);
  const Vector3 centre = targets.transform().position();
  EXPECT_NEAR(Vector3::Distance(centre, {2, 1, -4}), 0.0f, 1e-4f) << "at the camera";
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& target = targets.m_Targets[i]->transform();
    const Vector3 offset = target.position() - centre;
    EXPECT_NEAR(offset.magnitude(), 3.0f, 1e-4f);
    EXPECT_NEAR(offset.y, 0.0f, 1e-4f) << "turned about the vertical";
    const float expected = 20.0f + 35.0f * static_cast<float>(i);
    // With x as the first argument, atan2 gives the heading from +z towards +x, the same sense as
    // a turn about the vertical axis: 0 is straight ahead and 90 is to the right.
    EXPECT_NEAR(std::atan2(offset.x, offset.z) * 180.0f / 3.14159265f, expected, 1e-2f);
    EXPECT_NEAR(Vector3::Angle(target.forward(), centre - target.position()), 0.0f, 0.05f)
        << "each target faces the spot";
  }
}

TEST_F(PhotoTargetTest, WithoutAFirstPhotoTheTargetsFollowTheCamera) {
  PhotoTarget& targets = Targets();
  targets.Show();
  arCamera_->transform().SetPosition({4, 0, 0});
  engine_.RunFrame();
  EXPECT_EQ(vireCamera_->transform().position(), (Vector3{4, 0, 0}))
      << "the virtual-world camera is put at the AR camera";
  EXPECT_NEAR(Vector3::Distance(targets.transform().position(), {4, 0, 0}), 0.0f, 1e-4f);
  EXPECT_EQ(Logged(PhotoTarget::kRetakeNotice), 0);
  // The slots stay a prefix: a later slot without the first is emptied.
  targets.m_TargetResults[1] = PhotoTarget::TargetResult{};
  engine_.RunFrame();
  EXPECT_FALSE(targets.m_TargetResults[1]);
}

// The limit lies between 1.4 m and 1.6 m from the spot of the first photo. Crossing it empties
// both filled slots and moves the targets to the camera. Filling the slots by hand takes the place
// of taking photos.
TEST_F(PhotoTargetTest, WalkingAwayAfterTheFirstPhotoAsksForARetakeOnce) {
  UIMessageBox::Instance();
  PhotoTarget& targets = Targets();
  targets.Show();
  // Runs with the slots still empty, so the targets settle at the camera's starting place, the
  // origin, from which both distances below are measured.
  engine_.RunFrame();
  targets.m_TargetResults[0] = PhotoTarget::TargetResult{};
  targets.m_TargetResults[1] = PhotoTarget::TargetResult{};
  arCamera_->transform().SetPosition({1.4f, 0, 0});
  engine_.RunFrame();
  EXPECT_TRUE(targets.m_TargetResults[0]) << "1.4 m is still the same spot";
  EXPECT_NEAR(Vector3::Distance(targets.transform().position(), {0, 0, 0}), 0.0f, 1e-4f)
      << "with a first photo the targets stay";
  arCamera_->transform().SetPosition({1.6f, 0, 0});
  engine_.RunFrame();
  EXPECT_FALSE(targets.m_TargetResults[0]);
  EXPECT_FALSE(targets.m_TargetResults[1]);
  EXPECT_NEAR(Vector3::Distance(targets.transform().position(), {1.6f, 0, 0}), 0.0f, 1e-4f)
      << "back at the camera";
  // The extra frames give a notice raised on every frame the chance to show up as a count above 1.
  engine_.RunFrames(3);
  EXPECT_EQ(Logged(PhotoTarget::kRetakeNotice), 1) << "the notice once";
}

}  // namespace
}  // namespace uitest

#include "platform/engine/SceneData.h"
#include "session/TrevaneScenes.h"
#include "ui/RedPackageInterface.h"
#include "ui/RedPackageTps.h"
#include "ui/RedPackets.h"

namespace uitest {
namespace {

// Every component type named anywhere in a scene tree.
void Types(const nlohmann::ordered_json& tree, std::vector<std::string>& out) {
  for (const auto& c : tree.value("components", nlohmann::ordered_json::array()))
    out.push_back(c["type"].get<std::string>());
  for (const auto& child : tree.value("children", nlohmann::ordered_json::array()))
    Types(child, out);
}

using ArSceneTest = UIFixture;

// The photo targets put the virtual-world camera at the AR camera every frame, which would undo the
// alignment's placement of it: the AR scene holds the campaign, never the photo targets.
TEST_F(ArSceneTest, TheArSceneHoldsTheCampaignWithItsTipsAndPrizePanelButNoPhotoTargets) {
  // The component types are registered before SceneData::Build below has to turn the type names in
  // the data into components.
  TrevaneScenes::RegisterComponentTypes();
  const auto scene = TrevaneScenes::ArSceneData();
  std::vector<std::string> types;
  for (const auto& object : scene["objects"])
    Types(object, types);
  EXPECT_EQ(std::count(types.begin(), types.end(), "PhotoTarget"), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "RedPackageInterface"), 1);
  EXPECT_EQ(std::count(types.begin(), types.end(), "RedPackageTps"), 2);
  EXPECT_EQ(std::count(types.begin(), types.end(), "RedPackets"), 1);
  for (const auto& object : scene["objects"]) {
    if (object["name"] != "RedPackage") continue;
    // Only the campaign's object is built, not the whole scene. No frame runs before the checks,
    // so publishing the instance and binding the references must both happen during Build.
    auto root = platform::engine::SceneData::Build(object);
    auto* campaign = root->GetComponent<RedPackageInterface>();
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(RedPackageInterface::instance.get(), campaign) << "published when enabled";
    EXPECT_TRUE(campaign->redPackageTips && campaign->redPackageDrawCountTips && campaign->_redPackets)
        << "the scene's references are bound";
    // The scene holds two RedPackageTps, one for each reference. Binding both references to the
    // same one would still pass the check above.
    EXPECT_NE(campaign->redPackageTips.get(), campaign->redPackageDrawCountTips.get());
    EXPECT_EQ(campaign->_redPackets->modelRain.get(), campaign) << "the prize panel closes back to it";
    EXPECT_FALSE(campaign->_redPackets->gameObject().activeSelf()) << "the prize panel starts closed";
  }
}

}  // namespace
}  // namespace uitest
