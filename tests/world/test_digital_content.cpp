// The digital content components: picture signs (sprite name, atlas look-up, click components, sign
// creation), the picture window's close button, viewer placement and facing, visibility by range and by
// hour, the periodic effect restart, and the in-world video screens sharing one player per address.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ClickFixture.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WallClock.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UITestDriver.h"
#include "world/DigitalEffectTimer.h"
#include "world/DigitalOnClickInfo.h"
#include "world/DigitalPictureControl.h"
#include "world/DigitalPictureWindowControl.h"
#include "world/DigitalVideoControl.h"
#include "world/DigitalViewerControl.h"
#include "world/DigitalVisibleControl.h"

namespace clicktest {
namespace {

using Json = nlohmann::ordered_json;
using platform::engine::Transform;
using platform::render::Sprite;
using platform::render::SpriteAtlas;
using platform::render::SpriteRenderer;

// The sprite's rectangle covers the whole square texture. The pixels do not matter to these tests,
// which tell sprites apart by name or by pointer.
std::shared_ptr<Sprite> NamedSprite(const std::string& name, int size = 8) {
  auto sprite = Sprite::Create(std::make_shared<platform::render::Texture2D>(size, size),
                               {0, 0, static_cast<float>(size), static_cast<float>(size)});
  sprite->name = name;
  return sprite;
}

// An empty list gives an atlas without sprites, which is a different case from passing no atlas at
// all; the look-up test uses both.
std::shared_ptr<SpriteAtlas> AtlasOf(const std::vector<std::string>& names) {
  auto atlas = std::make_shared<SpriteAtlas>("atlas_cn");
  for (const std::string& name : names)
    atlas->Add(NamedSprite(name));
  return atlas;
}

// Compares the straight distance between the points, bound included, so one tolerance covers the
// three axes together. It absorbs rounding from rotations and parent transforms.
bool Near(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  return Vector3::Distance(a, b) <= tolerance;
}

// Adds three things to the click fixture: content built from data templates, a ready-made sign
// tree, and a wall clock that a test can set. The clock is replaced only in tests that call
// FakeWall.
class DigitalContentTest : public ClickFixture {
 protected:
  void TearDown() override {
    // oldWall_ is filled by FakeWall alone, so tests that kept the real clock skip this. The clock
    // is process-wide, and without the restore later tests would go on reading the fake hour.
    if (oldWall_) platform::engine::WallClock::SetCurrent(oldWall_);
    ClickFixture::TearDown();
  }

  // A content object made the way bundles make them: a data template (registered type and field names)
  // copied into the scene, below the pack's content root as signs are (only the copied root is renamed
  // "…(Clone)").
  Handle<SceneObject> FromData(const std::string& path, Json tree) {
    // The tree is wrapped in a root named "digital", which takes the "(Clone)" suffix on
    // instantiation. The sign below keeps its own name, and that matters because the sprite name
    // can be derived from it: "sign_gate" must not arrive as "sign_gate(Clone)".
    engine_.templates().RegisterData(path,
                                     Json{{"name", "digital"}, {"children", Json::array({std::move(tree)})}});
    Handle<SceneObject> root = engine_.templates().Instantiate(path);
    // The wrapper has exactly one child, so child 0 is the object the caller described. The handle
    // returned is the sign's, not the wrapper's.
    return Handle<SceneObject>(&root->transform().GetChild(0)->gameObject());
  }

  // A picture sign template with three children, two of which carry sprite renderers.
  static Json SignTree(const std::string& name, const Json& fields) {
    // "label" has no sprite renderer on purpose. It lets the tests separate what applies to
    // children with a renderer, the sprite, from what applies to each direct child, the click
    // component.
    return Json{
        {"name", name},
        {"components", Json::array({Json{{"type", "DigitalPictureControl"}, {"fields", fields}}})},
        {"children",
         Json::array({Json{{"name", "front"}, {"components", Json::array({{{"type", "SpriteRenderer"}}})}},
                      Json{{"name", "back"}, {"components", Json::array({{{"type", "SpriteRenderer"}}})}},
                      Json{{"name", "label"}}})}};
  }

  // Call this once per test: a second call would put the first fake into oldWall_, and TearDown
  // would then restore that instead of the real clock. The returned reference stays usable while
  // the fake is the current clock.
  platform::engine::FakeWallClock& FakeWall() {
    auto wall = std::make_shared<platform::engine::FakeWallClock>();
    oldWall_ = platform::engine::WallClock::SetCurrent(wall);
    wall_ = wall.get();
    return *wall_;
  }

  std::shared_ptr<platform::engine::WallClock> oldWall_;
  platform::engine::FakeWallClock* wall_ = nullptr;
};

// --- Picture signs ---

TEST_F(DigitalContentTest, ASignWithoutASpriteNameTakesTheLastPartOfItsName) {
  // The name is what follows the last underscore, so "board_left_gate" gives "gate". A name
  // without an underscore is used whole, "_hall" gives "hall", and "gate_" gives an empty name
  // because nothing follows. A sprite name set in the content wins over the object's name.
  struct Case {
    const char* object;
    const char* given;  // spriteName from the content
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"sign_gate", "", "gate"}, {"board_left_gate", "", "gate"}, {"gate", "", "gate"},
      {"gate_", "", ""},         {"_hall", "", "hall"},           {"board_left_gate", "tower", "tower"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // The given name is part of the template path because "board_left_gate" appears twice in the
    // table, once without and once with "tower". Each case thus registers its own template.
    Handle<SceneObject> sign = FromData(std::string("Signs/") + c.object + c.given,
                                        SignTree(c.object, Json{{"spriteName", c.given}}));
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->GetComponent<DigitalPictureControl>()->spriteName, c.expected);
  }
  EXPECT_EQ(DigitalPictureControl::SpriteNameFromObjectName("a_b_c"), "c");
}

TEST_F(DigitalContentTest, ASignShowsItsAtlasSpriteOrTheCloneNamedOneOrNone) {
  // The exact name is preferred, then the same name with "(Clone)" directly attached, whatever the
  // order in the atlas. "gate (Clone)" with a space does not match, so that atlas gives no sprite.
  struct Case {
    std::vector<std::string> atlas;
    const char* shown;  // "" for no sprite
  };
  const std::vector<Case> cases = {
      {{"gate"}, "gate"},
      {{"gate(Clone)"}, "gate(Clone)"},
      {{"gate(Clone)", "gate"}, "gate"},
      {{"hall", "gate (Clone)"}, ""},
      {{}, ""},
  };
  // One sign serves all the cases. Its name is "board_left_gate" and it has no spriteName field,
  // so it looks for "gate".
  Handle<SceneObject> sign = FromData("Signs/gate", SignTree("board_left_gate", Json::object()));
  auto* control = sign->GetComponent<DigitalPictureControl>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // A sprite from an earlier atlas must not survive a look-up that finds nothing.
    for (Transform* child : sign->transform().children())
      if (auto* r = child->gameObject().GetComponent<SpriteRenderer>()) r->sprite = NamedSprite("stale");
    control->Show(AtlasOf(c.atlas));
    // Only the two children with a renderer are read. A missing sprite is turned into an empty
    // string so that it can be compared with the table's "".
    for (const char* child : {"front", "back"}) {
      auto* renderer = sign->transform().Find(child)->gameObject().GetComponent<SpriteRenderer>();
      EXPECT_EQ(renderer->sprite ? renderer->sprite->name : std::string(), c.shown) << child;
    }
  }
  control->Show(nullptr);
  EXPECT_EQ(sign->transform().Find("front")->gameObject().GetComponent<SpriteRenderer>()->sprite, nullptr)
      << "no atlas: no sprite";
}

// The click component goes on each direct child, including "label" which has no picture, and not
// on the sign itself. GetComponents is counted because GetComponent alone would not reveal a
// duplicate.
TEST_F(DigitalContentTest, ASignWithAClickActionMakesEveryDirectChildClickable) {
  Handle<SceneObject> sign = FromData(
      "Signs/click", SignTree("sign_gate", Json{{"onClickMethod", "picturewindow"}, {"onClickArgs", "2"}}));
  for (const char* child : {"front", "back", "label"}) {
    SCOPED_TRACE(child);
    SceneObject& object = sign->transform().Find(child)->gameObject();
    ASSERT_EQ(object.GetComponents<DigitalOnClickInfo>().size(), 1u) << "one click component per child";
    auto* info = object.GetComponent<DigitalOnClickInfo>();
    EXPECT_EQ(info->onClickMethod, "picturewindow");
    EXPECT_EQ(info->onClickArgs, "2");
    EXPECT_EQ(object.layer(), DigitalOnClickInfo::kClickableLayer) << "on the clickable layer";
  }
  EXPECT_EQ(sign->GetComponent<DigitalOnClickInfo>(), nullptr) << "the sign itself is not clicked";

  // A child that already carries a click component keeps it and gets the sign's texts.
  Json tree = SignTree("sign_hall", Json{{"onClickMethod", "signclickevent"}, {"onClickArgs", "hall"}});
  // Child 0 of the tree is "front". It gets a click component with other texts before the template
  // is registered, so the test can tell reuse from a second component, and overwriting from
  // keeping "j2".
  tree["children"][0]["components"].push_back(
      Json{{"type", "DigitalOnClickInfo"}, {"fields", {{"onClickMethod", "j2"}, {"onClickArgs", "old"}}}});
  Handle<SceneObject> second = FromData("Signs/existing", tree);
  SceneObject& front = second->transform().Find("front")->gameObject();
  ASSERT_EQ(front.GetComponents<DigitalOnClickInfo>().size(), 1u) << "the existing component is reused";
  EXPECT_EQ(front.GetComponent<DigitalOnClickInfo>()->onClickMethod, "signclickevent");

  // Without a click method in the fields the children are left as they were, so a purely
  // decorative sign does not take clicks.
  Handle<SceneObject> plain = FromData("Signs/plain", SignTree("sign_plain", Json::object()));
  EXPECT_EQ(plain->transform().Find("front")->gameObject().GetComponent<DigitalOnClickInfo>(), nullptr)
      << "no action: no click components";
}

// The one-sided sign is made from a texture and has to build its own sprite, whose rectangle,
// pivot and scale are therefore checked. The two-sided sign is handed a finished sprite and uses
// that same object on both faces.
TEST_F(DigitalContentTest, SignsMadeFromAPictureHaveTheirSpriteChildrenInPlace) {
  auto texture = std::make_shared<platform::render::Texture2D>(64, 32);
  Handle<SceneObject> single = SceneObject::Create("a");
  single->AddComponent<DigitalPictureControl>().CreateSingleSidePictureSign(texture, "gate");
  EXPECT_EQ(single->name(), "single_sign_gate");
  ASSERT_EQ(single->transform().childCount(), 1);
  Transform* s1 = single->transform().Find("Sprite1");
  ASSERT_NE(s1, nullptr);
  // The picture sits 0.01 in front of the sign's plane and is turned by 180 degrees. In the
  // two-sided sign below, Sprite1 has the same offset but no turn, and Sprite2 is the one turned.
  EXPECT_TRUE(Near(s1->localPosition(), {0, 0, -0.01f}));
  EXPECT_TRUE(Near(s1->localEulerAngles(), {0, 180, 0}));
  auto sprite = s1->gameObject().GetComponent<SpriteRenderer>()->sprite;
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture(), texture);
  EXPECT_EQ(sprite->rect().width, 64);
  EXPECT_EQ(sprite->rect().height, 32) << "the sprite covers the whole texture";
  // The pivot in the middle centres the picture on its child object. At 100 pixels per unit the 64
  // by 32 texture becomes 0.64 by 0.32 units.
  EXPECT_EQ(sprite->normalizedPivot(), platform::engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);

  auto picture = NamedSprite("hall");
  Handle<SceneObject> twoSided = SceneObject::Create("b");
  twoSided->AddComponent<DigitalPictureControl>().CreateDoubleSidePictureSign(picture, "hall");
  EXPECT_EQ(twoSided->name(), "double_sign_hall");
  Transform* front = twoSided->transform().Find("Sprite1");
  Transform* back = twoSided->transform().Find("Sprite2");
  ASSERT_TRUE(front && back);
  EXPECT_TRUE(Near(front->localPosition(), {0, 0, -0.01f}));
  EXPECT_TRUE(Near(front->localEulerAngles(), {0, 0, 0}));
  // The faces lie at -0.01 and +0.01, a gap of 0.02 that keeps them from sharing a plane, and they
  // look in opposite directions.
  EXPECT_TRUE(Near(back->localPosition(), {0, 0, 0.01f}));
  EXPECT_TRUE(Near(back->localEulerAngles(), {0, 180, 0}));
  EXPECT_EQ(front->gameObject().GetComponent<SpriteRenderer>()->sprite, picture);
  EXPECT_EQ(back->gameObject().GetComponent<SpriteRenderer>()->sprite, picture);
}

// The window belongs to the main screen and exists from the start, hidden. Show fills in the
// sprite, scales the "Image" child evenly on its three axes and switches the window on; the exit
// button only switches it off again.
TEST_F(DigitalContentTest, ThePictureWindowClosesWithItsExitButton) {
  UILobby& lobby = Lobby();
  DigitalPictureWindowControl& window = *lobby.m_PicWindowControl;
  EXPECT_FALSE(window.gameObject().activeSelf()) << "hidden when the main screen is made";
  auto sprite = NamedSprite("gate");
  window.Show(sprite, 3);
  ASSERT_TRUE(window.gameObject().activeSelf());
  Transform* image = window.transform().Find("Image");
  EXPECT_EQ(image->gameObject().GetComponent<platform::ui::Image>()->sprite(), sprite);
  EXPECT_EQ(image->localScale(), Vector3(3, 3, 3));
  engine_.RunFrame();
  // The press goes through the UI driver by the button's path instead of calling the window's
  // handler, so the path, the button and its connection to the window are tested together.
  EXPECT_TRUE(platform::ui::UITestDriver::ClickButton("UILobby/PictureWindow/ExitBtn"))
      << "the exit button can be pressed while the window is open";
  EXPECT_FALSE(window.gameObject().activeSelf()) << "the exit button hides the window";
}

// --- Viewer placement ---

TEST_F(DigitalContentTest, TheViewerPlacementJumpsToTheNearestLocationWithinSixtyUnits) {
  using Location = DigitalViewerControl::LocationData;
  // Locations pair a position with Euler angles, and the content takes over both when it jumps. An
  // up position left at its default counts as not set.
  struct Case {
    const char* name;
    std::vector<Location> locations;
    Vector3 viewer;
    Vector3 up;
    Vector3 position;  // expected world position afterwards
    float yaw;         // expected world yaw afterwards, degrees
  };
  // The content starts well away from each location in the table, so a jump cannot be mistaken for
  // standing still.
  const Vector3 start{100, 0, 100};
  // Up to and including 60 units the nearest location is taken, even when an up position is set,
  // as the case at exactly 60 shows. At 80 units the up position decides: without one the content
  // still jumps, with one it stays and only turns. Two locations 10 units away on opposite sides
  // tie, and the earlier entry wins.
  const std::vector<Case> cases = {
      {"nearest wins", {{{0, 0, 30}, {0, 90, 0}}, {{0, 0, 10}, {0, 45, 0}}}, {0, 0, 0}, {}, {0, 0, 10}, 45},
      {"a tie goes to the first",
       {{{10, 0, 0}, {0, 10, 0}}, {{-10, 0, 0}, {0, 20, 0}}},
       {0, 0, 0},
       {},
       {10, 0, 0},
       10},
      {"exactly sixty is near", {{{0, 0, 60}, {0, 30, 0}}}, {0, 0, 0}, {5, 0, 5}, {0, 0, 60}, 30},
      {"far without an up position still jumps", {{{0, 0, 80}, {0, 30, 0}}}, {0, 0, 0}, {}, {0, 0, 80}, 30},
      // Far with an up position: not moved, turned from the up position towards the viewer (which lies
      // along -x from it: yaw 270).
      {"far with an up position only turns", {{{0, 0, 80}, {0, 30, 0}}}, {0, 0, 0}, {20, 7, 0}, start, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The viewer is placed before the component exists, because the first placement step runs as
    // soon as the component starts and not after a waiting time.
    camera_->transform().SetPosition(c.viewer);
    Handle<SceneObject> content = SceneObject::Create("viewer_content");
    content->transform().SetPosition(start);
    auto& viewer = content->AddComponent<DigitalViewerControl>();
    viewer.m_Locations = c.locations;
    viewer.m_UpPosition = c.up;
    engine_.RunFrames(2);
    EXPECT_EQ(viewer.m_Viewer.get(), camera_.get()) << "the viewer is the virtual-world camera";
    EXPECT_TRUE(Near(content->transform().position(), c.position)) << content->transform().position();
    // Yaw is read in the range that starts at 0, so facing along -x is compared as 270 and not as
    // -90.
    EXPECT_NEAR(content->transform().eulerAngles().y, c.yaw, 0.01f);
    // The content is destroyed and one more frame runs, so the next case starts without the
    // previous one's placement still at work.
    platform::engine::EngineObject::Destroy(content.get());
    engine_.RunFrame();
  }
}

// At z = 9 the viewer is 1 unit from the first location and 19 from the second; at z = -9 it is
// the other way round. A jump between the two therefore marks each step that was run.
TEST_F(DigitalContentTest, TheViewerPlacementStepsTwiceASecond) {
  Handle<SceneObject> content = SceneObject::Create("viewer_content");
  auto& viewer = content->AddComponent<DigitalViewerControl>();
  viewer.m_Locations = {{{0, 0, 10}, {}}, {{0, 0, -10}, {}}};
  camera_->transform().SetPosition({0, 0, 9});
  engine_.RunFrames(2);
  EXPECT_TRUE(Near(content->transform().position(), {0, 0, 10})) << "the first step runs at once";
  camera_->transform().SetPosition({0, 0, -9});
  engine_.RunFrames(5);  // 1/6 s
  EXPECT_TRUE(Near(content->transform().position(), {0, 0, 10})) << "no step before 0.5 s have passed";
  // Together with the five frames above these make 20 frames, two thirds of a second, enough for
  // one full interval of 0.5 s.
  engine_.RunFrames(15);
  EXPECT_TRUE(Near(content->transform().position(), {0, 0, -10})) << "the next step follows within 0.5 s";
}

// The first half covers content that turns towards the viewer, the second a two-sided sprite that
// keeps its rotation and mirrors its picture instead. Turning ignores height: the viewer is 25
// units up, yet forward comes out as (1, 0, 0).
TEST_F(DigitalContentTest, TheViewerPlacementFacesTheViewerOrFlipsItsTwoSidedSprite) {
  Handle<SceneObject> facing = SceneObject::Create("facing");
  facing->AddComponent<DigitalViewerControl>().vdirecion = true;
  camera_->transform().SetPosition({10, 25, 0});
  engine_.RunFrames(2);
  EXPECT_TRUE(Near(facing->transform().forward(), {1, 0, 0})) << "forward points horizontally at the viewer";
  EXPECT_TRUE(Near(facing->transform().position(), {0, 0, 0})) << "without locations it only turns";

  Handle<SceneObject> sprite = SceneObject::Create("two_sided");
  Handle<SceneObject> child = SceneObject::Create("picture");
  child->transform().SetParent(&sprite->transform());
  auto& renderer = child->AddComponent<SpriteRenderer>();
  auto& flip = sprite->AddComponent<DigitalViewerControl>();
  flip.vdirecion = true;
  flip.TwoSideSprite = true;
  // The sprite stands at the origin looking along +z. It is flipped when the viewer is on the +z
  // side or exactly level with it, as at (5, 0, 0), and not flipped on the -z side, as at (1, 0,
  // -5).
  struct Case {
    Vector3 viewer;
    bool flipped;
  };
  for (const Case& c :
       std::vector<Case>{{{0, 0, 5}, true}, {{0, 0, -5}, false}, {{5, 0, 0}, true}, {{1, 0, -5}, false}}) {
    camera_->transform().SetPosition(c.viewer);
    // Clearing the timer makes a step due in the next frame. Otherwise the single frame below
    // would mostly fall between two steps, and the flip would still be that of the case before.
    flip.timer = 0;
    engine_.RunFrame();
    EXPECT_EQ(renderer.flipX, c.flipped) << "viewer at " << c.viewer;
    EXPECT_TRUE(Near(sprite->transform().forward(), {0, 0, 1}))
        << "a two-sided sprite is flipped, not turned";
  }
}

// Debug mode turns the roles round: the content stays and the main camera is moved to its position
// and yaw, so one sees what a viewer standing there would see. The virtual-world camera of the
// fixture is not used as the viewer here.
TEST_F(DigitalContentTest, InDebugTheMainCameraIsTheViewerAndMovesOntoTheContent) {
  Handle<SceneObject> mainCamera = SceneObject::Create("Main Camera");
  mainCamera->AddComponent<platform::render::Camera>();
  Handle<SceneObject> content = SceneObject::Create("debug_content");
  content->transform().SetPosition({3, 4, 5});
  content->transform().SetEulerAngles({0, 90, 0});
  auto& viewer = content->AddComponent<DigitalViewerControl>();
  viewer.debug = true;
  engine_.RunFrame();
  EXPECT_EQ(viewer.m_Viewer.get(), mainCamera.get());
  EXPECT_TRUE(Near(mainCamera->transform().position(), {3, 4, 5}));
  EXPECT_NEAR(mainCamera->transform().eulerAngles().y, 90, 0.01f);
}

// --- Visibility ---

TEST_F(DigitalContentTest, RangeVisibilityIgnoresHeight) {
  // The range is left at its default, which the cases put at 20 units with the bound included.
  Handle<SceneObject> content = SceneObject::Create("near_only");
  for (const char* name : {"a", "b"})
    SceneObject::Create(name)->transform().SetParent(&content->transform());
  auto& visible = content->AddComponent<DigitalVisibleControl>();
  visible.RangeControl = true;
  struct Case {
    Vector3 viewer;
    bool shown;
  };
  // Horizontal distances decide: 15, 20, about 20.1 (from 12 and 16.1), 25 and 5. The third case
  // is just outside by its ground distance alone, and the last shows that hidden children come
  // back although the viewer is 100 units up.
  for (const Case& c : std::vector<Case>{{{15, 30, 0}, true},
                                         {{0, 0, 20}, true},
                                         {{12, -50, 16.1f}, false},
                                         {{25, 0, 0}, false},
                                         {{3, 100, 4}, true}}) {
    camera_->transform().SetPosition(c.viewer);
    engine_.RunFrame();
    EXPECT_EQ(visible.inRange, c.shown) << "viewer at " << c.viewer;
    for (Transform* child : content->transform().children())
      EXPECT_EQ(child->gameObject().activeSelf(), c.shown) << child->gameObject().name();
  }
}

// Day content shows from 6:00 until just before 19:00, night content from 18:00 through midnight
// until just before 7:00. The two overlap in the hours beginning at 6 and at 18, when both are
// shown. Only the hour counts, so 18:59 behaves like 18:00.
TEST_F(DigitalContentTest, TimeVisibilityFollowsTheLocalHour) {
  platform::engine::FakeWallClock& wall = FakeWall();
  Handle<SceneObject> day = SceneObject::Create("day");
  SceneObject::Create("d")->transform().SetParent(&day->transform());
  auto& dayRule = day->AddComponent<DigitalVisibleControl>();
  dayRule.TimeControl = true;
  Handle<SceneObject> night = SceneObject::Create("night");
  SceneObject::Create("n")->transform().SetParent(&night->transform());
  auto& nightRule = night->AddComponent<DigitalVisibleControl>();
  nightRule.TimeControl = true;
  // Both objects use the same component and the same default hours; this flag alone turns the rule
  // round.
  nightRule.isDayActive = false;
  struct Case {
    int hour, minute;
    bool dayShown, nightShown;
  };
  // The table holds the minutes on either side of each change, 5:59 and 6:00, 6:59 and 7:00 and so
  // on, and midnight, where the night rule has to carry over from 23 to 0.
  const std::vector<Case> cases = {
      {5, 59, false, true}, {6, 0, true, true},    {6, 59, true, true}, {7, 0, true, false},
      {12, 0, true, false}, {17, 59, true, false}, {18, 0, true, true}, {18, 59, true, true},
      {19, 0, false, true}, {23, 30, false, true}, {0, 0, false, true},
  };
  for (const Case& c : cases) {
    // One frame is enough after the clock is set, so the hour is looked at again in that frame and
    // not at longer intervals.
    wall.SetLocal(2026, 6, 21, c.hour, c.minute);
    engine_.RunFrame();
    EXPECT_EQ(day->transform().GetChild(0)->gameObject().activeSelf(), c.dayShown)
        << c.hour << ":" << c.minute;
    EXPECT_EQ(night->transform().GetChild(0)->gameObject().activeSelf(), c.nightShown)
        << c.hour << ":" << c.minute;
  }
}

TEST_F(DigitalContentTest, WithBothRulesTheHourDecidesAndWithoutAViewerNothingChanges) {
  platform::engine::FakeWallClock& wall = FakeWall();
  wall.SetLocal(2026, 6, 21, 12, 0);
  Handle<SceneObject> content = SceneObject::Create("both");
  SceneObject::Create("c")->transform().SetParent(&content->transform());
  auto& visible = content->AddComponent<DigitalVisibleControl>();
  visible.RangeControl = true;
  visible.TimeControl = true;
  // 500 units is far outside the default range, so the range rule alone would hide the child. It
  // stays on because noon lies within the day hours.
  camera_->transform().SetPosition({500, 0, 0});
  engine_.RunFrame();
  EXPECT_TRUE(content->transform().GetChild(0)->gameObject().activeSelf())
      << "far away at noon: the hour decides";

  // A component started while no virtual-world camera exists waits; the hour rule waits with it.
  ResourceManager::m_VireCamera = {};
  Handle<SceneObject> waiting = SceneObject::Create("waiting");
  SceneObject::Create("w")->transform().SetParent(&waiting->transform());
  auto& rule = waiting->AddComponent<DigitalVisibleControl>();
  rule.RangeControl = true;
  rule.TimeControl = true;
  // With the early hour at 20 the time rule alone would hide the child at noon, and since the
  // child stays on, the rule cannot have run. Left at its default hours, the rule would show the
  // child anyway and the test would prove nothing.
  rule.visebleEarlyTime = 20;  // noon is outside its hours
  engine_.RunFrames(2);
  EXPECT_TRUE(waiting->transform().GetChild(0)->gameObject().activeSelf())
      << "no viewer: children stay as they are";
}

// Counts how often its object is switched on and off.
class SwitchCounter : public platform::engine::Component {
 public:
  int enables = 0;
  int disables = 0;
  // Switching an object off and on again within one frame leaves activeSelf unchanged at the end.
  // Counting the calls makes such a flicker visible.
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

// Range and hour give opposite answers in both cases. If each rule switched the children in turn,
// the effect would go off and on in each frame and its particles would start over again and again.
// The test therefore checks the counts of switches and plays as well as the final state.
TEST_F(DigitalContentTest, RulesThatDisagreeSwitchTheChildrenOnceAndLeaveTheirEffectsPlaying) {
  platform::engine::FakeWallClock& wall = FakeWall();
  struct Case {
    const char* what;
    Vector3 viewer;
    int hour;
    // The second viewer stands about 1.4 units away, well in range, so only the midnight hour can
    // hide the child.
    bool shown;
  } cases[] = {
      {"far away at noon: shown by the hour", {500, 0, 0}, 12, true},
      {"close by at midnight: hidden by the hour", {1, 0, 1}, 0, false},
  };
  for (const Case& c : cases) {
    wall.SetLocal(2026, 6, 21, c.hour, 0);
    camera_->transform().SetPosition(c.viewer);
    Handle<SceneObject> content = SceneObject::Create("both_rules");
    Handle<SceneObject> effect = SceneObject::Create("effect");
    effect->transform().SetParent(&content->transform());
    auto& counter = effect->AddComponent<SwitchCounter>();
    auto& particles = effect->AddComponent<platform::render::ParticleSystem>();
    particles.duration = 100.0f;  // no cycle ends within the frames below
    // Adding the counter and the particle system to an active object may already raise both
    // counts, so the values before the rule is added serve as the base. Switch-offs need no base,
    // since nothing has switched the new object off yet.
    const int enablesBefore = counter.enables;
    const int playsBefore = particles.playCount();
    auto& visible = content->AddComponent<DigitalVisibleControl>();
    visible.RangeControl = true;
    visible.TimeControl = true;
    // Thirty frames make one second, long enough for a repeated switch to show in the counts and
    // for the particle time to pass 0.5 s.
    engine_.RunFrames(30);
    EXPECT_EQ(effect->activeSelf(), c.shown) << c.what;
    EXPECT_EQ(visible.inRange, c.shown) << c.what;
    EXPECT_EQ(counter.enables, enablesBefore) << c.what << ": a child is never switched back on";
    EXPECT_EQ(counter.disables, c.shown ? 0 : 1) << c.what << ": a child is switched off at most once";
    EXPECT_EQ(particles.playCount(), playsBefore) << c.what << ": the particle effect is never restarted";
    if (c.shown) {
      EXPECT_GT(particles.time(), 0.5f) << c.what << ": the effect plays on across the frames";
    }
    // The finished case is switched off, so its content does not go on reacting to the hour and
    // viewer of the next one.
    content->SetActive(false);
  }
}

// --- Effect restart ---

TEST_F(DigitalContentTest, TheEffectTimerRestartsItsEffectsInTheFirstFrameAndThenEverySpaceTime) {
  Handle<SceneObject> effect = SceneObject::Create("fireworks");
  Handle<SceneObject> particles = SceneObject::Create("particles");
  particles->transform().SetParent(&effect->transform());
  auto& system = particles->AddComponent<platform::render::ParticleSystem>();
  const int before = system.playCount();
  auto& timer = effect->AddComponent<DigitalEffectTimer>();
  EXPECT_EQ(timer.spaceTime, 20.0f) << "20 s by default";
  std::vector<double> restarts;
  // Read again after the timer was added, so the loop records only restarts that happen while
  // frames run.
  int seen = system.playCount();
  // 65 seconds at 30 frames each. Restarts are due at about 0, 20, 40 and 60 s, and the next would
  // come at 80 s, so exactly four fit and the end is not close to a fifth.
  for (int frame = 0; frame < 30 * 65; ++frame) {
    engine_.RunFrame();
    if (system.playCount() != seen) {
      seen = system.playCount();
      restarts.push_back(engine_.clock().time());
    }
  }
  ASSERT_GT(seen, before);
  ASSERT_EQ(restarts.size(), 4u) << "restarts at the start and after 20, 40 and 60 s";
  // Two frames of tolerance cover the clock already standing at the end of the first frame when it
  // is read. The spacing below allows the same for rounding an interval to whole frames.
  EXPECT_LE(restarts[0], 2.0 / 30) << "the first restart happens in the first frame";
  for (std::size_t i = 1; i < restarts.size(); ++i)
    EXPECT_NEAR(restarts[i] - restarts[i - 1], 20.0, 2.0 / 30) << "restart " << i;
}

// --- In-world video screens ---

TEST_F(DigitalContentTest, VideoSourcesAreNamedAfterTheLastPartOfTheirAddress) {
  // The name starts after the last slash and ends before the first dot that follows, so
  // "intro.v2.mp4" gives "intro" and not "intro.v2". Without a slash the whole text is used, and
  // an address that ends in a slash gives an empty name.
  struct Case {
    const char* url;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{"http://127.0.0.1:1/v/intro.mp4", "intro"},
                                         {"http://127.0.0.1:1/v/intro.v2.mp4", "intro"},
                                         {"intro", "intro"},
                                         {"http://127.0.0.1:1/v/", ""},
                                         {"clip.mp4", "clip"}})
    EXPECT_EQ(VideoManager::SourceName(c.url), c.name) << c.url;
}

// The first screen to play an address creates the source with its player and texture, and later
// screens only add themselves as receivers. The player then runs as long as the virtual-world
// camera is on and at least one receiver is visible.
TEST_F(DigitalContentTest, ScreensOfOneAddressShareOnePlayerThatPlaysWhileOneOfThemIsVisible) {
  const std::string url = "http://127.0.0.1:1/video/intro.mp4";
  // The picture has to be a child of the screen before Play is called, because the screen's first
  // child is what is registered as the receiver and shows the shared texture.
  auto makeScreen = [&](const char* name) {
    Handle<SceneObject> screen = SceneObject::Create(name);
    Handle<SceneObject> picture = SceneObject::Create("picture");
    picture->transform().SetParent(&screen->transform());
    picture->AddComponent<platform::ui::RawImage>();
    auto& video = screen->AddComponent<DigitalVideoControl>();
    video.videoKey = "intro";
    video.videoUrl = url;
    video.Play();
    return screen;
  };
  Handle<SceneObject> a = makeScreen("screen_a");
  Handle<SceneObject> b = makeScreen("screen_b");
  VideoManager* manager = VideoManager::Instance();
  ASSERT_EQ(manager->video_src_dic.size(), 1u) << "one source per address";
  // This refers to the dictionary's own entry and is no copy, so the checks further down see
  // receivers and player as they are at that moment.
  VideoManager::VideoSrc& src = manager->video_src_dic.at(url);
  EXPECT_EQ(src.obj->name(), "intro");
  EXPECT_EQ(src.receiver.size(), 2u) << "both screens' first children receive it";
  EXPECT_EQ(src.texture->width(), 256);
  EXPECT_EQ(src.texture->height(), 256);
  // Both screens must hold the very same player; two players with equal settings would pass the
  // other checks and still decode the video twice.
  EXPECT_EQ(a->GetComponent<DigitalVideoControl>()->video_player.get(), src.video_player.get());
  EXPECT_EQ(b->GetComponent<DigitalVideoControl>()->video_player.get(), src.video_player.get());
  EXPECT_EQ(a->transform().GetChild(0)->gameObject().GetComponent<platform::ui::RawImage>()->texture(),
            src.texture)
      << "the screen shows the shared texture";
  EXPECT_TRUE(src.video_player->isLooping());
  EXPECT_EQ(src.video_player->GetDirectAudioVolume(0), 0.0f) << "in-world videos are silent";
  // Playing a screen again must not register its picture a second time, so the count stays at two,
  // one for each screen.
  a->GetComponent<DigitalVideoControl>()->Play();
  EXPECT_EQ(src.receiver.size(), 2u) << "a receiver is added once";

  // Visibility is looked at every half second. Sixteen frames are about 0.53 s, just over one
  // interval, so each change made below has been noticed when the player is checked.
  engine_.RunFrames(16);
  EXPECT_TRUE(src.video_player->isPlaying()) << "visible screens play within 0.5 s";
  // It is the picture, the receiver itself, that is switched off here. The screen object stays
  // active, so visibility is judged by the receiver.
  a->transform().GetChild(0)->gameObject().SetActive(false);
  engine_.RunFrames(16);
  EXPECT_TRUE(src.video_player->isPlaying()) << "one hidden screen keeps the shared video playing";
  b->transform().GetChild(0)->gameObject().SetActive(false);
  engine_.RunFrames(16);
  EXPECT_FALSE(src.video_player->isPlaying()) << "with both hidden it stops within 0.5 s";

  // Only the second picture is switched back on while the first stays hidden, so one visible
  // receiver is enough to start the player again.
  b->transform().GetChild(0)->gameObject().SetActive(true);
  engine_.RunFrames(16);
  ASSERT_TRUE(src.video_player->isPlaying());
  // The second picture stays active throughout, so the stop and the later restart come from the
  // camera alone.
  camera_->SetActive(false);
  engine_.RunFrames(16);
  EXPECT_FALSE(src.video_player->isPlaying()) << "with the virtual-world camera off every video stops";
  camera_->SetActive(true);
  engine_.RunFrames(16);
  EXPECT_TRUE(src.video_player->isPlaying()) << "and resumes when it is on again";
}

// A key without an address makes Play return without a player, and no source is entered in the
// manager, not even one under an empty address.
TEST_F(DigitalContentTest, AScreenWithoutAnAddressAsksForNothing) {
  Handle<SceneObject> screen = SceneObject::Create("screen");
  auto& video = screen->AddComponent<DigitalVideoControl>();
  video.videoKey = "missing";
  video.Play();
  EXPECT_FALSE(video.video_player);
  VideoManager* manager = VideoManager::Instance();
  EXPECT_TRUE(manager->video_src_dic.empty());
}

}  // namespace
}  // namespace clicktest
