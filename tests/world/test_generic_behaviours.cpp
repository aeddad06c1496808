// The generic content behaviours and demonstration scripts: the label on the viewer-facing face of a cube,
// the distinct-vertex pass, sprite sheets and frame animations on small sheets (with the refused zero
// counts), the turntable's range, the range check, recolouring through the colour-mask shader, the
// hold-to-repeat button, the bullet shot along the camera's ray and its explosion, following a square
// route, and the built-in templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Screen.h"
#include "platform/engine/WaypointCircuit.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "session/VireSessionManager.h"
#include "world/AnimatedTextures.h"
#include "world/AutoDirection.h"
#include "world/AutoLook.h"
#include "world/Bullet.h"
#include "world/ChangeMat.h"
#include "world/CheckRange.h"
#include "world/CoffeeRot.h"
#include "world/ColorMaskShader.h"
#include "world/ControlButton.h"
#include "world/FireShot.h"
#include "world/Follow.h"
#include "world/FrameAnim.h"
#include "world/FrameAnimManager.h"

namespace behaviourtest {
namespace {

using platform::engine::Quaternion;
using platform::engine::Vector2;
using platform::render::Material;
using platform::render::Mesh;

// --- Label on the viewer-facing face --------------------------------------------------------------------

// A box mesh from `low` to `high` with each face's four corners of its own (24 vertices, 8 distinct).
std::shared_ptr<Mesh> BoxMesh(Vector3 low, Vector3 high) {
  std::vector<Vector3> v;
  std::vector<int> triangles;
  auto face = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    // Index of the face's first corner. The second face starts at 4, so its two triangles are 4,
    // 5, 6 and 4, 6, 7, sharing the diagonal from its first to its third corner.
    const int base = static_cast<int>(v.size());
    v.insert(v.end(), {a, b, c, d});
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  const float x0 = low.x, y0 = low.y, z0 = low.z, x1 = high.x, y1 = high.y, z1 = high.z;
  // The faces come in the order low x, high x, low z, high z, low y, high y. A box corner belongs
  // to three of them, which is how 24 vertices reduce to 8 distinct ones.
  face({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1});
  face({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0});
  face({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0});
  face({x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1});
  face({x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0});
  face({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1});
  auto mesh = std::make_shared<Mesh>("box");
  mesh->SetVertices(v);
  mesh->SetTriangles(triangles);
  return mesh;
}

// The cube carries AutoLook, which works out the place and the normal, and the label carries
// AutoDirection, which takes them over from the cube. Tests read both ends, so a failure shows
// which half is wrong.
class AutoLookTest : public BehaviourTest {
 protected:
  // A clickable box named "cube" (layer 12) at the origin spanning `low`..`high`, a viewer at `viewer`
  // and a label following it.
  AutoLook& MakeCube(Vector3 low, Vector3 high, Vector3 viewer, int layer = 12) {
    cube_ = Make("cube");
    cube_->SetLayer(layer);
    cube_->AddComponent<platform::render::MeshFilter>().SetSharedMesh(BoxMesh(low, high));
    auto& box = cube_->AddComponent<platform::physics::BoxCollider>();
    // Centre and size come from the same two corners as the mesh, so the collider the ray hits
    // coincides with the vertices. For a box from y = 1 to y = 2 the centre is at y = 1.5 and the
    // height is 1.
    box.SetCenter((low + high) * 0.5f);
    box.SetSize(high - low);
    viewer_ = Make("viewer");
    viewer_->transform().SetPosition(viewer);
    AutoLook& look = cube_->AddComponent<AutoLook>();
    look.m_Viewer = viewer_.get();
    label_ = Make("label");
    // A starting turn that matches none of the face normals used here, so a label that was never
    // turned can be told from one that was.
    label_->transform().SetRotation(Quaternion::Euler(0, 45, 0));
    AutoDirection& direction = label_->AddComponent<AutoDirection>();
    direction.m_AutoLookCom = cube_.get();
    return look;
  }
  static void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
  }
  // MakeCube overwrites these handles. A test that calls it again must destroy the old objects
  // first, while it can still reach them.
  Handle<SceneObject> cube_, viewer_, label_;
};

TEST_F(AutoLookTest, LabelSitsAtEightyPercentOfTheHeightAndThirtyOfTheWidthOfTheFaceHit) {
  struct Case {
    const char* name;
    Vector3 low, high, viewer;
    Vector3 label;   // world
    Vector3 normal;  // of the face hit
  };
  // On the west face of the unit cube the height is -0.5 + 0.8 x 1 = 0.3 and the place across is
  // -0.5 + 0.3 x 1 = -0.2. On the south face the width is counted from the other end, 0.5 - 0.3 =
  // 0.2. For the raised box the height is 0.8 x 2 = 1.6, where a range starting at its lower edge
  // would give 1.8.
  const Case cases[] = {
      {"west face of a unit cube",
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f},
       {-5, 0, 0},
       {-0.5f, 0.3f, -0.2f},
       {-1, 0, 0}},
      {"south face: the same place in the face's own frame",
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f},
       {0, 0, -5},
       {0.2f, 0.3f, -0.5f},
       {0, 0, -1}},
      {"a face above the origin: the height range starts at 0",
       {-0.5f, 1, -0.5f},
       {0.5f, 2, 0.5f},
       {-5, 15, 0},
       {-0.5f, 1.6f, -0.2f},
       {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoLook& look = MakeCube(c.low, c.high, c.viewer);
    Frames(2);
    EXPECT_EQ(look.m_VerticesWorld.size(), 8u) << "each distinct vertex once";
    ASSERT_TRUE(look.faceFound()) << "the ray from the viewer towards the object hits its face";
    ExpectNear(look.m_TargetNormal, c.normal, "the normal of the face hit");
    // On a box, four of the eight distinct vertices share the coordinate of the face hit, such as
    // x = -0.5 for the west face. A count of 8 would mean the opposite face was selected too.
    const int selected =
        static_cast<int>(std::count_if(look.m_VerticesWorld.begin(), look.m_VerticesWorld.end(),
                                       [](const AutoLook::WorldVertex& v) { return v.select; }));
    EXPECT_EQ(selected, 4) << "the four corners of the face lie in its plane";
    ExpectNear(look.m_TargetPostion, c.label, "the label's place");
    ExpectNear(label_->transform().position(), c.label, "the label follows every frame");
    ExpectNear(label_->transform().forward(), c.normal, "and faces along the normal");
    // The next case builds another cube at the same place under the same name, so the old one has
    // to be gone before its ray is cast. The extra frame lets the removal happen.
    for (auto* o : {cube_.get(), viewer_.get(), label_.get()})
      platform::engine::EngineObject::Destroy(o);
    engine_.RunFrame();
  }
}

TEST_F(AutoLookTest, WithoutAHitTheLabelStaysAtTheOriginThenKeepsItsLastPlace) {
  AutoLook& look = MakeCube({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {-5, 0, 0}, /*layer=*/0);
  // Moved along x so that the object's origin differs from the world's. The viewer at x = -5 still
  // looks straight at the west face.
  cube_->transform().SetPosition(Vector3(3, 0, 0));
  Frames(2);
  EXPECT_FALSE(look.faceFound()) << "the cube is not on the clickable layer: nothing of its name is hit";
  ExpectNear(label_->transform().position(), Vector3(3, 0, 0), "before any hit: the object's origin");
  ExpectNear(label_->transform().forward(), Quaternion::Euler(0, 45, 0) * Vector3::forward(),
             "and the label keeps its orientation");
  cube_->SetLayer(12);
  // Passes are a second apart, so 1.1 s is sure to contain one that sees the new layer.
  RunUntil(engine_.clock().time() + 1.1);
  ASSERT_TRUE(look.faceFound());
  // The west face is now at x = 3 - 0.5 = 2.5; height and width are as for the unit cube at the
  // origin.
  ExpectNear(look.m_TargetPostion, Vector3(2.5f, 0.3f, -0.2f), "once hit, on the face");
  cube_->SetLayer(0);
  // Long enough for two passes that miss, so the place is shown to survive repeated misses and not
  // just the first.
  RunUntil(engine_.clock().time() + 2.1);
  ExpectNear(look.m_TargetPostion, Vector3(2.5f, 0.3f, -0.2f), "a later miss keeps the last place");
}

TEST_F(AutoLookTest, UpdatesOnceASecond) {
  AutoLook& look = MakeCube({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {-5, 0, 0});
  Frames(2);
  ASSERT_TRUE(look.faceFound());
  cube_->transform().SetPosition(Vector3(0, 0, 1));
  // Ten frames of a thirtieth of a second are about 0.33 s, well inside the interval, so the place
  // must still be that of the unmoved cube.
  Frames(10);
  ExpectNear(look.m_TargetPostion, Vector3(-0.5f, 0.3f, -0.2f), "no new pass within the second");
  RunUntil(engine_.clock().time() + 1.0);
  // Moving the cube by 1 along z moves the label's place with it: -0.2 + 1 = 0.8. The slanted ray
  // from the viewer still meets the west face, at z = 0.9.
  ExpectNear(look.m_TargetPostion, Vector3(-0.5f, 0.3f, 0.8f), "the next pass follows the object");
}

TEST(AutoLookVertices, DistinctVerticesMatchTheQuadraticReading) {
  // Four vertices should remain: (1, 2, 3), (0, 0, 0), (1, 2, 3.0001) and (4, 5, 6). The zeros
  // with a minus sign guard against comparing or hashing the raw bits, where -0 and 0 differ.
  const std::vector<Vector3> all = {{1, 2, 3},     {0, 0, 0}, {1, 2, 3}, {-0.0f, 0, 0}, {1, 2, 3.0001f},
                                    {0, -0.0f, 0}, {4, 5, 6}, {0, 0, 0}, {4, 5, 6}};
  // The literal reading: keep a vertex when no earlier kept one equals it.
  std::vector<Vector3> literal;
  for (const Vector3& v : all) {
    bool seen = false;
    for (const Vector3& k : literal)
      seen = seen || (k.x == v.x && k.y == v.y && k.z == v.z);
    if (!seen) literal.push_back(v);
  }
  const std::vector<Vector3> distinct = AutoLook::DistinctVertices(all);
  // Fatal, because the loop below uses one index for both lists.
  ASSERT_EQ(distinct.size(), literal.size()) << "-0 equals 0; 3.0001 differs from 3";
  for (std::size_t i = 0; i < distinct.size(); ++i)
    EXPECT_TRUE(distinct[i] == literal[i]) << "in the order of first appearance, at " << i;
}

// --- Sprite sheets and frame animations -------------------------------------------------------------------

TEST_F(BehaviourTest, SpriteSheetCyclesTheTopRowTenCellsASecond) {
  Handle<SceneObject> sheet = MakeDrawn("sheet");
  sheet->AddComponent<AnimatedTextures>();
  auto material = [&sheet] { return sheet->GetComponent<platform::render::MeshRenderer>()->material(); };
  std::vector<int> cells;
  // Sixteen frames of a thirtieth of a second end at 0.53 s. That is cell 5, or 5 modulo 4 = 1, so
  // the run passes the wrap from the last cell to the first.
  for (int frame = 0; frame < 16; ++frame) {
    engine_.RunFrame();
    const Vector2 scale = material()->mainTextureScale();
    const Vector2 offset = material()->mainTextureOffset();
    EXPECT_FLOAT_EQ(scale.x, 0.25f);
    EXPECT_FLOAT_EQ(scale.y, 0.25f);
    EXPECT_FLOAT_EQ(offset.y, 0.75f) << "the top row";
    // The offset is a multiple of a quarter. Rounding to the nearest whole number keeps a tiny
    // float error from turning cell 3 into cell 2, as cutting off the fraction could.
    const int cell = static_cast<int>(std::lround(offset.x / 0.25f));
    EXPECT_EQ(cell, static_cast<int>(std::floor(engine_.clock().time() * 10)) % 4)
        << "cell = whole part of time x fps, modulo the cells";
    // A cell lasts about three frames, so only changes are recorded. The list then shows the order
    // of the cells and would reveal a skipped one.
    if (cells.empty() || cells.back() != cell) cells.push_back(cell);
  }
  EXPECT_EQ(cells, (std::vector<int>{0, 1, 2, 3, 0, 1})) << "0.53 s at 10 cells a second, four cells";

  // Not attached to an object: CellAt works from the counts and the time it is given, so exact
  // times can be tried without running frames.
  AnimatedTextures probe;  // a 2 x 2 sheet at the default 10 cells a second
  probe.colCount = 2;
  probe.rowCount = 2;
  probe.totalCells = 4;
  Vector2 scale, offset;
  // 0.1 s x 10 is cell 1, which is column 1 of row 0: x = 1 x 0.5, and y = 1 - 0.5 - 0 = 0.5. Rows
  // are counted from the top, while the offset is measured from the bottom.
  ASSERT_TRUE(probe.CellAt(0.1, scale, offset));
  EXPECT_FLOAT_EQ(scale.x, 0.5f);
  EXPECT_FLOAT_EQ(offset.x, 0.5f) << "cell 1: the top row's second";
  EXPECT_FLOAT_EQ(offset.y, 0.5f);
  // 0.25 s x 10 = 2.5, cut down to cell 2. With two columns that is column 0 of row 1.
  ASSERT_TRUE(probe.CellAt(0.25, scale, offset));
  EXPECT_FLOAT_EQ(offset.x, 0.0f) << "cell 2: the second row's first";
  EXPECT_FLOAT_EQ(offset.y, 0.0f) << "1 - 0.5 - 1 x 0.5";
  probe.colNumber = 1;
  // At time 0 the cell is 0, so the whole offset of 0.5 comes from the shift of one column.
  ASSERT_TRUE(probe.CellAt(0.0, scale, offset));
  EXPECT_FLOAT_EQ(offset.x, 0.5f) << "colNumber shifts the column";
}

TEST_F(BehaviourTest, SpriteSheetRefusesZeroCounts) {
  struct Case {
    const char* name;
    int cols, rows, total;
  };
  // Every row spoils one count and leaves the other two valid, so a check that overlooks that
  // count fails its own row.
  const Case cases[] = {
      {"no columns", 0, 4, 4}, {"no rows", 4, 0, 4}, {"no cells", 4, 4, 0}, {"negative", -1, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name differs from case to case because the log is searched for it. A message from an
    // earlier case then cannot satisfy a later one.
    Handle<SceneObject> sheet = MakeDrawn(std::string("sheet ") + c.name);
    auto& textures = sheet->AddComponent<AnimatedTextures>();
    textures.colCount = c.cols;
    textures.rowCount = c.rows;
    textures.totalCells = c.total;
    Frames(3);
    EXPECT_FALSE(textures.configured());
    EXPECT_TRUE(ErrorLogged(std::string("sheet ") + c.name)) << "the refusal names the object";
    auto material = sheet->GetComponent<platform::render::MeshRenderer>()->sharedMaterial();
    // The tiling property is absent until something writes a scale or offset, so its absence
    // proves that three frames wrote nothing, not even a default.
    EXPECT_FALSE(material->HasProperty("_MainTex_ST")) << "the animation stays idle";
  }
}

class FrameAnimTest : public BehaviourTest {
 protected:
  // With frames of 0.07 s the timer reads 0.14 after two and 0.21 after three, clearly on either
  // side of the 0.2 s step. A frame time that divides 0.2 evenly would leave the result to float
  // rounding.
  FrameAnimTest() : BehaviourTest(0.07) {}
  // Three frames of a 3 x 1 sheet.
  static std::vector<std::shared_ptr<platform::render::Sprite>> Sheet() {
    auto texture = std::make_shared<platform::render::Texture2D>(48, 16);
    std::vector<std::shared_ptr<platform::render::Sprite>> frames;
    // The frames lie side by side, 16 pixels wide, starting at x = 0, 16 and 32 of the 48 pixel
    // texture.
    for (int i = 0; i < 3; ++i)
      frames.push_back(
          platform::render::Sprite::Create(texture, platform::engine::Rect(16.0f * i, 0, 16, 16)));
    return frames;
  }
};

TEST_F(FrameAnimTest, StepsThroughItsFramesAtItsSpeedWhileShown) {
  Handle<SceneObject> icon = Make("icon");
  auto& image = icon->AddComponent<platform::ui::Image>();
  FrameAnim& anim = icon->AddComponent<FrameAnim>();
  anim.animSpeed = 5.0f;  // one frame each 0.2 s; frames last 0.07 s
  anim.SpriteArray = Sheet();
  // Speed and sprites must be set before this call: Init takes animLength from the array and
  // decides whether the animation is configured.
  anim.Init();
  EXPECT_FALSE(icon->activeSelf()) << "Init hides the animation";
  EXPECT_EQ(anim.animLength, 3);
  anim.Show(true);
  EXPECT_TRUE(icon->activeSelf());
  EXPECT_EQ(image.sprite(), anim.SpriteArray[0]) << "Show(true) resets to the first frame";
  std::vector<int> changes;  // frames at which the picture changed
  std::shared_ptr<platform::render::Sprite> last = image.sprite();
  // Nine frames are exactly three steps, one full round of the three sprites, so the index checked
  // afterwards must have wrapped to 0.
  for (int frame = 1; frame <= 9; ++frame) {
    engine_.RunFrame();
    if (image.sprite() != last) changes.push_back(frame);
    last = image.sprite();
  }
  EXPECT_EQ(changes, (std::vector<int>{3, 6, 9})) << "the timer passes 0.2 s every third frame";
  EXPECT_EQ(anim.frameIndex, 0) << "three steps through three frames wrap around";
  anim.Hide();
  EXPECT_FALSE(icon->activeSelf());
}

TEST_F(FrameAnimTest, RefusesNoFramesAndNoSpeed) {
  struct Case {
    const char* name;
    bool frames;
    float speed;
  };
  // Each case has a single fault: the first has a valid speed but no sprites, the second has
  // sprites but a speed of 0, which gives no usable time per frame.
  const Case cases[] = {{"anim without frames", false, 10.0f}, {"anim at speed 0", true, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle<SceneObject> icon = Make(c.name);
    icon->AddComponent<platform::ui::Image>();
    FrameAnim& anim = icon->AddComponent<FrameAnim>();
    anim.animSpeed = c.speed;
    if (c.frames) anim.SpriteArray = Sheet();
    anim.Init();
    EXPECT_FALSE(anim.configured());
    EXPECT_TRUE(ErrorLogged(c.name)) << "the refusal is logged";
    // Showing a refused animation must be harmless too. Ten frames are 0.7 s, time enough for
    // several steps at speed 10 if the refusal were ignored.
    anim.Show(true);
    Frames(10);
    EXPECT_EQ(anim.frameIndex, 0) << "the animation stays idle";
  }
}

TEST_F(BehaviourTest, FrameAnimManagerComesFromItsBuiltInTemplate) {
  FrameAnimManager* manager = FrameAnimManager::Instance();
  ASSERT_NE(manager, nullptr) << "Prefabs/Frame/FrameAnimManager is a built-in template";
  EXPECT_EQ(manager->gameObject().name(), "FrameAnimManager");
  EXPECT_TRUE(manager->gameObject().keptAcrossScenes());
  // Fatal for both animations, since the lines below go through these pointers.
  ASSERT_NE(manager->m_ArrowAnim, nullptr);
  ASSERT_NE(manager->m_CircleAnim, nullptr);
  EXPECT_FALSE(manager->m_ArrowAnim->gameObject().activeSelf()) << "both start hidden";
  EXPECT_FALSE(manager->m_CircleAnim->gameObject().activeSelf());
  EXPECT_TRUE(manager->m_ArrowAnim->configured()) << "the template's frames come from the built-in atlas";
  EXPECT_EQ(manager->m_ArrowAnim->animLength, 8);
  // A second call must return the same object and not build another from the template.
  EXPECT_EQ(FrameAnimManager::Instance(), manager) << "one instance";
}

// --- Turntable, range check, recolouring, button
// ------------------------------------------------------------

TEST_F(BehaviourTest, TurntableShowsItsChildrenInTheAngleRange) {
  Handle<SceneObject> table = Make("table");
  // The cup is a child because the turntable switches its children, not itself. The table stays
  // active and so goes on turning while the cup is hidden.
  Handle<SceneObject> cup = Make("cup", table.get());
  CoffeeRot& rot = table->AddComponent<CoffeeRot>();
  rot.speed_rate = 10.0f;
  // The start is larger than the end, so the range runs through 0: 300 to 360 and then 0 to 60.
  // That is why the check below joins its two comparisons with "or"; with "and" no angle would
  // pass.
  rot.rotate_range = {300.0f, 60.0f};
  for (int frame = 1; frame <= 36; ++frame) {
    engine_.RunFrame();
    // Read after the frame, so the cup must already match the angle reached in that same frame,
    // not the one before.
    const float y = table->transform().localEulerAngles().y;
    const bool inRange = y >= 300.0f || y <= 60.0f;
    EXPECT_EQ(cup->activeSelf(), inRange) << "at " << y << " degrees (frame " << frame << ")";
  }
}

TEST_F(BehaviourTest, RangeCheckHidesAndShowsAgain) {
  Handle<SceneObject> target = Make("target");
  Handle<SceneObject> sign = Make("sign");
  CheckRange& range = sign->AddComponent<CheckRange>();
  range.m_Target = target.get();
  // The sign stands at the origin, so the target's x is the distance: 25 lies beyond the range of
  // 20, and 15 later lies within it.
  target->transform().SetPosition(Vector3(25, 0, 0));
  Frames(2);
  EXPECT_FALSE(sign->activeSelf()) << "25 units away is out of the range of 20";
  target->transform().SetPosition(Vector3(15, 0, 0));
  Frames(2);
  EXPECT_TRUE(sign->activeSelf()) << "the check goes on while hidden; within range it shows again";
}

TEST_F(BehaviourTest, RecolouringGivesEveryRendererColourMaskMaterials) {
  Handle<SceneObject> building = Make("building");
  // The wing hangs under the building and the roof under the wing, so recolouring has to go down
  // more than one level to reach both.
  Handle<SceneObject> wing = MakeDrawn("wing", building.get());
  Handle<SceneObject> roof = MakeDrawn("roof", wing.get());
  // Two slots on the roof against one on the wing: replacing just the first material, or giving
  // one to each renderer, would show up in the counts below.
  roof->GetComponent<platform::render::MeshRenderer>()->SetSharedMaterials(
      {std::make_shared<Material>("Standard"), std::make_shared<Material>("Standard")});
  ChangeMat& change = Make("painter")->AddComponent<ChangeMat>();
  change.buildingObj = building.get();
  Frames(1);
  for (auto* o : {wing.get(), roof.get()}) {
    const auto& materials = o->GetComponent<platform::render::MeshRenderer>()->sharedMaterials();
    EXPECT_EQ(materials.size(), o == roof.get() ? 2u : 1u) << "the same number of slots";
    for (const auto& m : materials) {
      ASSERT_NE(m, nullptr);
      ASSERT_NE(m->shader(), nullptr) << "the shader is registered";
      EXPECT_EQ(m->shader()->name(), "Custom/ColorMask");
    }
  }
  // The shader's pass: covered pixels take the mask colour, uncovered ones stay clear.
  auto shader = platform::render::ShaderRegistry::Instance().Find(ColorMaskShader::kName);
  // The blit further down needs a shader with a CPU pass to produce pixels that can be read back,
  // so the test stops here without one.
  ASSERT_TRUE(shader && shader->hasCpuPass());
  auto source = std::make_shared<platform::render::Texture2D>(2, 1);
  // Both pixels have the same colour and differ in alpha alone, so any difference in the output
  // comes from coverage.
  source->SetPixel(0, 0, platform::engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
  source->SetPixel(1, 0, platform::engine::Color(0.2f, 0.4f, 0.6f, 0.0f));
  source->Apply();
  Material mask(shader);
  mask.SetColor(platform::engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  platform::render::RenderTexture target(2, 1, 0);
  platform::render::Graphics::Blit(source.get(), &target, mask);
  const auto covered = target.pixels().Read(0, 0);
  const auto clear = target.pixels().Read(1, 0);
  // Channels are in the order red, green, blue, alpha. Red rises from 0.2 to 1 and green drops
  // from 0.4 to 0, so the source colour is replaced by the mask and not multiplied with it.
  EXPECT_FLOAT_EQ(covered[0], 1.0f);
  EXPECT_FLOAT_EQ(covered[1], 0.0f);
  EXPECT_FLOAT_EQ(covered[3], 1.0f);
  EXPECT_FLOAT_EQ(clear[3], 0.0f);
}

TEST_F(BehaviourTest, HoldToRepeatRunsEveryFrameWhilePressed) {
  ControlButton& button = Make("Forward")->AddComponent<ControlButton>();
  int runs = 0;
  // The callback captures a local counter by reference, so the button must not run it after this
  // test has returned.
  button.PressOnUpdate = [&runs] { ++runs; };
  Frames(2);
  EXPECT_EQ(runs, 0);
  platform::ui::PointerEventData event;
  // The handler is called directly, without a pointer or a canvas, so the test covers the button's
  // own state and not the hit testing.
  button.OnPointerDown(event);
  Frames(4);
  EXPECT_EQ(runs, 4) << "once a frame while held";
  button.OnPointerUp(event);
  Frames(3);
  // The total stays at the 4 runs of the hold: after the release, three more frames add nothing.
  EXPECT_EQ(runs, 4);
}

// --- Fire shot and bullet -------------------------------------------------------------------------------

class FireShotTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    // Tap clicks at (100, 200), the exact centre of this screen. The two must change together, or
    // the ray no longer runs straight along z.
    engine_.screen().SetResolution(200, 400);
    camera_ = Make("VireCamera");
    camera_->AddComponent<platform::render::Camera>();
    camera_->transform().SetPosition(Vector3(0, 1, 0));
    gun_ = Make("gun");
    // Same position as the camera, so the bullet starts on the camera's ray and its flight can be
    // checked by z alone.
    gun_->transform().SetPosition(Vector3(0, 1, 0));
    shot_ = &gun_->AddComponent<FireShot>();
    shot_->c_Camera = camera_.get();
    shot_->force = 20;
    wall_ = Make("wall");
    wall_->transform().SetPosition(Vector3(0, 1, 4));
    // The wall is 1 thick and centred at z = 4, so its near face is at z = 3.5. At 20 x 20 it is
    // wide enough that a bullet near the axis cannot pass it.
    wall_->AddComponent<platform::physics::BoxCollider>().SetSize(Vector3(20, 20, 1));
  }
  void Tap() {
    engine_.input().QueueClick(Vector2(100, 200));
    // The click is only queued by the line above; it takes effect while the frames run.
    Frames(2);
  }
  Handle<SceneObject> camera_, gun_, wall_;
  FireShot* shot_ = nullptr;
};

TEST_F(FireShotTest, DoesNothingWhileTheWorldIsNotLocalised) {
  // The script fetches its bullet template while frames run, so one frame has to pass before the
  // template is checked and the screen is tapped.
  Frames(1);
  ASSERT_TRUE(shot_->m_Bullet) << "the bullet template is Prefabs/3D/Bullet";
  Tap();
  EXPECT_EQ(shot_->shots(), 0) << "no session manager: not Tracking";
  EXPECT_FALSE(SceneObject::Find("Bullet(Clone)"));
}

TEST_F(FireShotTest, ShootsAlongTheCameraRayAndTheBulletExplodesAfterItHits) {
  // Without gravity the bullet flies straight and slows on the wall, so its place at the explosion is
  // known to within a frame.
  platform::physics::Physics::SetGravity(Vector3::zero());
  VireSessionManager& manager = Make("VireSessionManager")->AddComponent<VireSessionManager>();
  // Disabled so that the manager's own updates do not run and the status set on the next line
  // stays Tracking.
  manager.SetEnabled(false);
  manager.setSessionStatus(VireSessionStatus::Tracking);
  Frames(1);
  Tap();
  ASSERT_EQ(shot_->shots(), 1);
  // Copies made from a template carry the suffix "(Clone)", so this finds the shot bullet and not
  // the template.
  Handle<SceneObject> bullet = SceneObject::Find("Bullet(Clone)");
  ASSERT_TRUE(bullet);
  auto* sound = bullet->GetComponent<platform::media::AudioSource>();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->oneShotCount(), 1) << "the shot sound plays once when the bullet starts";
  Frames(2);
  const Vector3 velocity = bullet->GetComponent<platform::physics::Rigidbody>()->velocity();
  EXPECT_GT(velocity.z, 1.0f) << "pushed along the ray from the camera through the screen centre";
  EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
  Bullet* script = bullet->GetComponent<Bullet>();
  ASSERT_NE(script, nullptr);
  double hitAt = -1;
  // The handle is tested before the script pointer, which is no longer valid once the bullet is
  // destroyed. Ninety frames are 3 s, less than the 5 s after which an unhit bullet goes by
  // itself.
  for (int frame = 0; frame < 90 && bullet && !script->IsInvoking("Boom"); ++frame)
    engine_.RunFrame();
  ASSERT_TRUE(bullet && script->IsInvoking("Boom"))
      << "the bullet reaches the wall and schedules its explosion";
  // Read after the frame in which the explosion was scheduled, so it can be late by up to a frame.
  // The tolerance of 0.1 s further down is three frames and covers this.
  hitAt = engine_.clock().time();
  EXPECT_LT(bullet->transform().position().z, 4.0f) << "stopped by the wall";
  Vector3 last = bullet->transform().position();
  while (bullet && engine_.clock().time() < hitAt + 1.5) {
    // Taken before the frame runs, so when the bullet disappears this still holds its place from
    // one frame earlier. The 1.5 s limit ends the loop if it never explodes.
    last = bullet->transform().position();
    engine_.RunFrame();
  }
  EXPECT_FALSE(bullet) << "1 s after the collision the bullet is gone";
  EXPECT_NEAR(engine_.clock().time(), hitAt + 1.0, 0.1) << "the explosion step runs 1 s after the collision";
  Handle<SceneObject> boom = SceneObject::Find("BulletExplosion(Clone)");
  ASSERT_TRUE(boom) << "a copy of the explosion template";
  EXPECT_LT(Vector3::Distance(boom->transform().position(), last), 0.5f) << "where the bullet was";
  // Gravity is set through a static call and not through this fixture's engine, so the usual pull
  // is restored for the tests that run afterwards.
  platform::physics::Physics::SetGravity(Vector3(0, -9.81f, 0));
}

TEST_F(FireShotTest, AnUnhitBulletGoesAfterFiveSeconds) {
  // With the wall gone the bullet has nothing to hit, so no explosion is scheduled and its own
  // time limit is what ends it.
  platform::engine::EngineObject::Destroy(wall_.get());
  VireSessionManager& manager = Make("VireSessionManager")->AddComponent<VireSessionManager>();
  manager.SetEnabled(false);
  manager.setSessionStatus(VireSessionStatus::Tracking);
  Frames(1);
  Tap();
  Handle<SceneObject> bullet = SceneObject::Find("Bullet(Clone)");
  ASSERT_TRUE(bullet);
  // The bullet started during the frames run by Tap, so this time can be up to two frames late,
  // about 0.07 s. The margins of 0.2 s around the 5 s allow for it.
  const double shotAt = engine_.clock().time();
  RunUntil(shotAt + 4.8);
  EXPECT_TRUE(bullet);
  RunUntil(shotAt + 5.2);
  EXPECT_FALSE(bullet) << "a bullet destroys itself 5 s after it starts";
}

// --- Following a route ----------------------------------------------------------------------------------

TEST_F(BehaviourTest, FollowGoesRoundASquareRouteFacingAlongIt) {
  Handle<SceneObject> route = Make("route");
  // Four sides of 10 m, with the last point joined back to the first, make a round of 40 m.
  route->AddComponent<platform::engine::WaypointCircuit>().points = {
      {0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  Handle<SceneObject> walker = Make("walker");
  Follow& follow = walker->AddComponent<Follow>();
  follow.circuit = route.get();
  // 30 metres a second x a thirtieth of a second is 1 m a frame, so frame counts and distances in
  // the table below are the same numbers.
  follow.WKspeed = 30.0f;  // one metre a frame
  struct Step {
    int frames;  // since the start
    Vector3 position, forward;
  };
  // The positions are the middles of the sides, away from the corners where the direction changes.
  // The last row is past one round: 45 - 40 = 5 m, the same place and direction as the first.
  const Step steps[] = {{5, {5, 0, 0}, {1, 0, 0}},
                        {15, {10, 0, 5}, {0, 0, 1}},
                        {25, {5, 0, 10}, {-1, 0, 0}},
                        {35, {0, 0, 5}, {0, 0, -1}},
                        {45, {5, 0, 0}, {1, 0, 0}}};
  int done = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.frames) + " frames");
    // The table counts frames from the start, so only the difference is run: 15 - 5 = 10 for the
    // second row.
    Frames(s.frames - done);
    done = s.frames;
    // The distance itself is not wrapped: it reads 45 in the last row, and it is the route that
    // turns this into a place on the second round.
    EXPECT_NEAR(follow.dis, static_cast<float>(s.frames), 1e-3f) << "dis grows by frame time x speed";
    EXPECT_NEAR(Vector3::Distance(walker->transform().position(), s.position), 0.0f, 1e-3f)
        << "the route's position at that distance (looped after 40 m)";
    EXPECT_NEAR(Vector3::Distance(walker->transform().forward(), s.forward), 0.0f, 1e-4f)
        << "facing along the route";
  }
}

// --- Registration ---------------------------------------------------------------------------------------

TEST(ContentBehaviourTypes, EveryBehaviourIsAKnownContentType) {
  platform::engine::Engine engine;
  // Must come before the lookups below, which search for types by name.
  ContentBehaviourTypes::Register();
  // These strings are the names that content bundles use, so they have to match the registered
  // names exactly. Renaming a class must not change them, or bundles already made would no longer
  // find their behaviour.
  const char* names[] = {"ShuiFo_controller",
                         "MicGugong_controller",
                         "Ui_285_controller",
                         "dunhuangcontrol",
                         "xiangerlu_controller",
                         "SakuraControl",
                         "SquirrelControl",
                         "TheBundFireworkControl",
                         "TheBundTimerControl",
                         "TriggerShow",
                         "PicturesChange",
                         "AutoLook",
                         "AutoDirection",
                         "AnimatedTextures",
                         "CoffeeRot",
                         "CheckRange",
                         "ChangeMat",
                         "FrameAnim",
                         "FrameAnimManager",
                         "ControlButton",
                         "FireShot",
                         "Bullet",
                         "Follow",
                         "WaypointCircuit",
                         "Allin3DSignControl",
                         "BlackMask",
                         "DuoBit"};
  auto& registry = platform::engine::ComponentRegistry::Global();
  for (const char* name : names)
    EXPECT_TRUE(registry.HasType(name)) << name << " is registered, so bundles naming it load it";
  // The same Register call also has to supply the shader that the recolouring test looks for by
  // name.
  EXPECT_TRUE(platform::render::ShaderRegistry::Instance().Contains("Custom/ColorMask"));
}

}  // namespace
}  // namespace behaviourtest
