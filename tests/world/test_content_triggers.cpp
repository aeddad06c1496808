// Content triggers along a scripted camera path: the cover-box trigger switching its children, the yaw
// marker's reports, the region marker's range reports and the danger-area checker's enter and leave
// reports over a danger mesh on layer 17, stepping the engine frame by frame on the simulated clock
// (1/30 s a frame). Also the four-point area test on its own and the particle scale helper.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "ui/AppStatics.h"
#include "world/DangerAreaChecker.h"
#include "world/ObjectVisibleControl.h"
#include "world/PSScale.h"
#include "world/RBCoverBoxControl.h"
#include "world/ResourceManager.h"
#include "world/YawJudgerVisibleControl.h"

namespace {

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector3;

// The given points replace a default box's list whole, so a three- or five-point list reaches
// CheckPoint exactly as written. The default box is a case of its own in the table below: four
// points at the origin, which contain the origin.
RBCoverBoxControl::CoverBox Box(std::vector<Vector3> points) {
  RBCoverBoxControl::CoverBox box;
  box.points = std::move(points);
  return box;
}

// Both rectangles are axis-aligned bounds on the ground plane. Corners 0, 1 and 2 span x 0 to 12
// and z 0 to 10, corners 0, 3 and 2 span x -4 to 12 over the same z, so the union here is x -4 to
// 12. The bounds are inclusive and y plays no part. A box with fewer than four points contains
// nothing, and points after the fourth do not widen it: (50, 0, 50) stays outside although the
// fifth point is (100, 0, 100).
TEST(FourPointAreaTest, UnionOfTheTwoRectanglesOfThreeCorners) {
  // A skewed quadrilateral: 0 (0,0), 1 (10,0), 2 (12,10), 3 (-4,8).
  const auto skewed = Box({{0, 0, 0}, {10, 0, 0}, {12, 0, 10}, {-4, 0, 8}});
  // Each case carries its own copy of the box, so the skewed quadrilateral and the odd-sized boxes
  // share one table.
  struct Case {
    const char* what;
    RBCoverBoxControl::CoverBox box;
    Vector3 camera;
    bool inside;
  } cases[] = {
      {"inside the rectangle of 0, 1, 2", skewed, {11, 0, 1}, true},
      {"outside the quadrilateral but inside the bounds of 0, 1, 2", skewed, {11.9f, 0, 0.1f}, true},
      {"inside the rectangle of 0, 3, 2 only", skewed, {-3, 0, 9}, true},
      {"on the bound x = 12", skewed, {12, 0, 5}, true},
      {"on the bound x = -4", skewed, {-4, 0, 5}, true},
      {"high above the area", skewed, {5, 500, 5}, true},
      {"far below the area", skewed, {5, -500, 5}, true},
      {"beyond every bound", skewed, {12.01f, 0, 5}, false},
      {"north of both rectangles", skewed, {5, 0, 10.01f}, false},
      {"a box of three points", Box({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}), {5, 0, 5}, false},
      {"a fifth point is ignored",
       Box({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {100, 0, 100}}),
       {50, 0, 50},
       false},
      {"a new box: four points at the origin", RBCoverBoxControl::CoverBox{}, {0, 0, 0}, true},
  };
  // One table runs through both classes' CheckPoint, so a change that makes the two area rules
  // differ fails here with the name of the case.
  for (const auto& c : cases) {
    EXPECT_EQ(RBCoverBoxControl::CheckPoint(c.box, c.camera), c.inside) << c.what;
    EXPECT_EQ(YawJudgerVisibleControl::CheckPoint(c.box, c.camera), c.inside) << "yaw marker: " << c.what;
  }
}

// The callbacks and the camera handle are static members of the trigger classes and the resource
// manager, so they are shared by whatever components a test creates. The fixture points them at
// its own lists and counters, and the tests read those after stepping.
class TriggerPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the assignments below, so a test starts from cleared statics and then
    // gets this fixture's camera and callbacks.
    AppStatics::ResetAll();
    camera_ = SceneObject::Create("VireCamera");
    // The camera has to be published here, before a test body adds a trigger: a cover-box trigger
    // looks it up when it wakes and does not notice one that is set later.
    ResourceManager::m_VireCamera = camera_;
    ObjectVisibleControl::callback = [this](bool inRange, const std::string& type) {
      ranges_.emplace_back(inRange, type);
    };
    YawJudgerVisibleControl::callback = [this] { ++yawCalls_; };
    DangerAreaChecker::callback = [this](bool inDanger) { danger_.emplace_back(frame_, inDanger); };
  }
  // The lambdas set in SetUp capture this fixture, so the statics are reset before the fixture is
  // destroyed.
  void TearDown() override { AppStatics::ResetAll(); }

  // The counter goes up before the frame runs, so a danger report made during that frame is stored
  // with the frame's own number. The first frame is number 1.
  void Step() {
    ++frame_;
    engine_.RunFrame();
  }

  // Declared first, so it is destroyed last, after the camera handle and the recorded reports.
  Engine engine_;
  Handle<SceneObject> camera_;
  int frame_ = 0;
  int yawCalls_ = 0;
  std::vector<std::pair<bool, std::string>> ranges_;
  std::vector<std::pair<int, bool>> danger_;
};

// Each waypoint runs exactly one frame, so the triggers must react in the same frame in which the
// camera moved. The marker's range is measured on the ground plane and includes its bound: from
// (15, 40, 0) to (20, 3, 0) it is 5 horizontally and counts as in range, though the straight
// distance is about 37.
TEST_F(TriggerPathTest, CoverBoxYawAndRangeAlongAWalk) {
  // The area is x in [0, 10], z in [0, 10]; the region marker stands at (20, 3, 0) with range 5.
  const auto area = Box({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
  auto sign = SceneObject::Create("sign");
  auto board = SceneObject::Create("board");
  auto arrow = SceneObject::Create("arrow");
  board->transform().SetParent(&sign->transform());
  arrow->transform().SetParent(&sign->transform());
  sign->AddComponent<RBCoverBoxControl>().coverBox = area;
  auto marker = SceneObject::Create("yaw");
  marker->AddComponent<YawJudgerVisibleControl>().coverBox = area;
  auto region = SceneObject::Create("region");
  region->transform().SetPosition({20, 3, 0});
  auto& visible = region->AddComponent<ObjectVisibleControl>();
  visible.visibleRange = 5;
  visible.type = "gate";

  struct Waypoint {
    const char* what;
    Vector3 camera;
    bool shown;  // the sign's children
    int yaw;     // yaw reports in this frame
    bool inRange;
  } path[] = {
      {"start outside the area", {-5, 1.6f, 5}, false, 0, false},
      {"enter at the west edge", {0, 1.6f, 5}, true, 1, false},
      {"the middle, 30 m up", {5, 30, 5}, true, 1, false},
      {"leave to the east", {10.5f, 1.6f, 5}, false, 0, false},
      {"exactly at the marker's range, other height", {15, 40, 0}, false, 0, true},
      {"next to the marker", {20, 0, 1}, false, 0, true},
      {"just beyond the range", {25.1f, 3, 0}, false, 0, false},
      {"back inside the area", {9, 1.6f, 9}, true, 1, false},
  };
  // The yaw counter runs through the whole walk, so its growth over the step is compared. The
  // range list is emptied instead, because the marker reports in and out of range alike and
  // exactly one entry per frame is expected.
  for (const auto& w : path) {
    camera_->transform().SetPosition(w.camera);
    const int yawBefore = yawCalls_;
    ranges_.clear();
    Step();
    EXPECT_EQ(board->activeSelf(), w.shown) << w.what << ": the sign's children follow the area";
    EXPECT_EQ(arrow->activeSelf(), w.shown) << w.what;
    EXPECT_EQ(yawCalls_ - yawBefore, w.yaw) << w.what << ": one yaw report per frame inside";
    ASSERT_EQ(ranges_.size(), 1u) << w.what << ": the region marker reports every frame";
    EXPECT_EQ(ranges_[0], std::make_pair(w.inRange, std::string("gate"))) << w.what;
  }

  // The camera stays at the last waypoint, where the marker has just reported, so the silence can
  // only come from the camera being inactive.
  camera_->SetActive(false);  // no localisation yet, or a panorama shown
  ranges_.clear();
  Step();
  EXPECT_TRUE(ranges_.empty()) << "no range reports while the camera is off";
}

// The camera handle is empty while the trigger is added and is filled in afterwards. The camera
// then stands at (100, 0, 100), far outside the area, so a trigger that had picked it up late
// would switch the child off. The child staying on shows that the look-up is not repeated.
TEST_F(TriggerPathTest, TheViewerIsTakenWhenTheTriggerWakes) {
  ResourceManager::m_VireCamera = {};
  auto sign = SceneObject::Create("sign");
  auto child = SceneObject::Create("child");
  child->transform().SetParent(&sign->transform());
  sign->AddComponent<RBCoverBoxControl>().coverBox = Box({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
  ResourceManager::m_VireCamera = camera_;
  camera_->transform().SetPosition({100, 0, 100});
  Step();
  EXPECT_TRUE(child->activeSelf()) << "a camera that came after the trigger woke is not seen";
}

// The danger mesh: a 4 m square slab on layer 17 whose top is at y = 0, centred on (0, 0, 20).
Handle<SceneObject> DangerSlab(float top = 0) {
  auto slab = SceneObject::Create("pit");
  slab->SetLayer(17);
  // The position is the centre of a slab 1 m thick, so it lies half a metre below the wanted top.
  // With top = -25 the centre is at y = -25.5 and the slab reaches from -26 to -25.
  slab->transform().SetPosition({0, top - 0.5f, 20});
  slab->AddComponent<platform::physics::BoxCollider>().SetSize(Vector3(4, 1, 4));
  return slab;
}

// The checker tests the ground at intervals, not in each frame, so the report may come up to a
// second after the edge is crossed. Crossing 4 m at 0.05 m a frame takes 80 frames, well over the
// 30 frames of a second, so the slab cannot be stepped over between two tests.
TEST_F(TriggerPathTest, DangerAreaEnterAndLeaveAreReportedOnceAtMostASecondApart) {
  DangerSlab();
  auto checker = SceneObject::Create("checker");
  checker->AddComponent<DangerAreaChecker>().target = camera_;
  // The walk goes north along x = 0 at 1.5 m/s (0.05 m a frame) from z = 10, over the slab
  // (z 18 to 22), to z = 30.
  int entered = -1;
  int left = -1;
  for (int i = 0; i <= 400; ++i) {
    const float z = 10 + 0.05f * i;
    camera_->transform().SetPosition({0, 1.6f, z});
    // The position is set before Step raises the counter, so the frame that first sees the camera
    // past an edge is frame_ + 1. The later bound of 31 frames is one second at 30 frames plus one
    // frame of slack.
    if (entered < 0 && z > 18) entered = frame_ + 1;
    if (left < 0 && z > 22) left = frame_ + 1;
    Step();
  }
  ASSERT_EQ(danger_.size(), 2u) << "entering and leaving are each reported once";
  EXPECT_TRUE(danger_[0].second);
  EXPECT_FALSE(danger_[1].second);
  EXPECT_GE(danger_[0].first, entered) << "not before the camera is over the danger mesh";
  EXPECT_LE(danger_[0].first, entered + 31) << "the ground is tested at least once a second";
  EXPECT_GE(danger_[1].first, left);
  EXPECT_LE(danger_[1].first, left + 31);
}

// Seventy frames are more than two seconds, so several ground tests must have taken place before
// the test concludes that nothing was hit.
TEST_F(TriggerPathTest, DangerAreaOutOfReachTargetOffAndTwoCheckers) {
  auto deep = DangerSlab(-25);  // 25 m below the camera: beyond the 20 m ray
  camera_->transform().SetPosition({0, 0, 20});
  auto first = SceneObject::Create("first");
  auto& a = first->AddComponent<DangerAreaChecker>();
  a.target = camera_;
  for (int i = 0; i < 70; ++i)
    Step();
  EXPECT_TRUE(danger_.empty()) << "a danger mesh 25 m below is not hit";
  EXPECT_FALSE(a.isInDangerArea);

  // The deep slab is removed first, so the one 1 m below the camera is the only danger mesh left.
  // The scene keeps that slab although the returned handle is dropped.
  platform::engine::EngineObject::Destroy(deep);
  DangerSlab(-1);
  for (int i = 0; i < 70; ++i)
    Step();
  // The camera stands still over the slab for all 70 frames, and a single entry shows that changes
  // are reported, not the state at each ground test.
  ASSERT_EQ(danger_.size(), 1u) << "standing on a danger mesh reports true once";
  EXPECT_TRUE(danger_[0].second);

  // A second checker on another target away from danger keeps its own state but shares the callback.
  auto walker = SceneObject::Create("walker");
  walker->transform().SetPosition({50, 0, 50});
  auto second = SceneObject::Create("second");
  auto& b = second->AddComponent<DangerAreaChecker>();
  b.target = walker;
  // No frame runs between the two placements, so the steps below see the walker only over the
  // slab. Forty frames exceed a second and therefore contain at least one ground test.
  walker->transform().SetPosition({0, 0.5f, 20});
  for (int i = 0; i < 40; ++i)
    Step();
  ASSERT_EQ(danger_.size(), 2u) << "the second checker reports its own entering";
  EXPECT_TRUE(b.isInDangerArea);

  // Only the first checker follows the camera. The pair with before + 1 demands the leaving report
  // in the very next frame, without waiting for the next periodic ground test.
  const int before = frame_;
  camera_->SetActive(false);
  Step();
  ASSERT_EQ(danger_.size(), 3u) << "deactivating the target reports leaving";
  EXPECT_EQ(danger_[2], std::make_pair(before + 1, false)) << "at once, in the next frame";
  EXPECT_FALSE(a.isInDangerArea);
  EXPECT_TRUE(b.isInDangerArea) << "the other checker's state is its own";
}

// The same components are built here as content builds them: by registered type name, with fields
// set from JSON. The types have to be registered before the registry is asked for them.
TEST_F(TriggerPathTest, ContentFormsOfTheTriggers) {
  RBCoverBoxControl::RegisterType();
  ObjectVisibleControl::RegisterType();
  DangerAreaChecker::RegisterType();
  PSScale::RegisterType();
  auto& registry = platform::engine::ComponentRegistry::Global();
  auto holder = SceneObject::Create("holder");
  auto* box = dynamic_cast<RBCoverBoxControl*>(registry.AddComponent(*holder, "RBCoverBoxControl"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(registry.SetField(
      *box, "coverBox", nlohmann::ordered_json::parse(R"({"points": [[0,0,0],[1,0,0],[1,0,1],[0,0,1]]})")));
  EXPECT_EQ(box->coverBox.points[2], Vector3(1, 0, 1));
  // The point [0,0] lacks its z coordinate, and the refusal shows as the return value false.
  EXPECT_FALSE(registry.SetField(*box, "coverBox", nlohmann::ordered_json::parse(R"({"points": [[0,0]]})")))
      << "a point without three coordinates is refused";
  auto* marker = dynamic_cast<ObjectVisibleControl*>(registry.AddComponent(*holder, "ObjectVisibleControl"));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->visibleRange, 20.0f) << "default range";
  EXPECT_TRUE(registry.SetField(*marker, "type", "north"));

  // A checker whose target is named in content: a path below it, or an object of the scene.
  auto feet = SceneObject::Create("feet");
  auto other = SceneObject::Create("other");
  // The object is switched off before the checkers are added, so they do not wake until their
  // target texts are set and "feet" has been moved below it. Waking turns the texts into handles:
  // one is found as a child path, the other by the scene name the fixture gave its camera.
  other->SetActive(false);
  auto* byPath = dynamic_cast<DangerAreaChecker*>(registry.AddComponent(*other, "DangerAreaChecker"));
  auto* byName = dynamic_cast<DangerAreaChecker*>(registry.AddComponent(*other, "DangerAreaChecker"));
  ASSERT_TRUE(byPath && byName);
  registry.SetField(*byPath, "target", "feet");
  registry.SetField(*byName, "target", "VireCamera");
  feet->transform().SetParent(&other->transform());
  other->SetActive(true);  // wakes them
  EXPECT_EQ(byPath->target.get(), feet.get());
  EXPECT_EQ(byName->target.get(), camera_.get());
}

// Two systems are active, one on the effect itself and one on a child, and a third sits on an
// inactive child. The effect's own system begins in Hierarchy mode so that the change to Local is
// visible.
TEST_F(TriggerPathTest, ParticleScaleAppliesToActiveSystemsWhenItStarts) {
  auto effect = SceneObject::Create("effect");
  auto& own = effect->AddComponent<platform::render::ParticleSystem>();
  own.scalingMode = platform::render::ParticleSystemScalingMode::Hierarchy;
  auto spark = SceneObject::Create("spark");
  spark->transform().SetParent(&effect->transform());
  auto& child = spark->AddComponent<platform::render::ParticleSystem>();
  auto idle = SceneObject::Create("idle");
  idle->transform().SetParent(&effect->transform());
  idle->AddComponent<platform::render::ParticleSystem>();
  idle->SetActive(false);
  // The factor is set after the component is added and still takes effect, because the scale is
  // applied at start, in the step that follows. Each active system's object gets 2.5 as its local
  // scale, the child included, although its parent is scaled too.
  effect->AddComponent<PSScale>().psScaleFloat = 2.5f;
  Step();
  EXPECT_EQ(own.scalingMode, platform::render::ParticleSystemScalingMode::Local);
  EXPECT_EQ(effect->transform().localScale(), Vector3(2.5f, 2.5f, 2.5f));
  EXPECT_EQ(child.transform().localScale(), Vector3(2.5f, 2.5f, 2.5f));
  EXPECT_EQ(idle->transform().localScale(), Vector3(1, 1, 1)) << "inactive children are left alone";
}

}  // namespace
