// Transform: local and world pose through parents, reparenting, movement helpers, conversions.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "tests/platform/engine/SceneTestKit.h"

using platform::engine::testkit::LogCatcher;

namespace platform::engine {
namespace {

// Compares each axis on its own with an absolute tolerance of 1e-4, because rotations through
// quaternions leave small float errors. The text in what names the failing check.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Members are built in declaration order, which matters here: the engine exists before Create is
// called, and the handles exist before the references p and c are taken from them. Keep that order
// when adding members.
struct Rig {
  Engine engine;
  Handle<SceneObject> parent = SceneObject::Create("parent");
  Handle<SceneObject> child = SceneObject::Create("child");
  Transform& p = parent->transform();
  Transform& c = child->transform();
  Rig() {
    p.SetPosition({10, 0, 0});
    p.SetRotation(Quaternion::Euler(0, 90, 0));  // local +z points to world +x
    p.SetLocalScale({2, 2, 2});
    // Passing false keeps the child's local rotation and scale as they are, so it turns and
    // doubles in size with the parent. Keeping the world pose would have given it a local scale of
    // 0.5 instead.
    c.SetParent(&p, false);
    c.SetLocalPosition({0, 0, 1});
  }
};

TEST(SceneTransform, WorldPoseComposesThroughTheParent) {
  Rig r;
  // Scale, then rotate, then move: (0,0,1) doubles to (0,0,2), the 90 degree turn makes it
  // (2,0,0), and adding the parent's (10,0,0) gives (12,0,0).
  ExpectNear(r.c.position(), {12, 0, 0}, "world position = parent TRS applied to the local position");
  ExpectNear(r.p.TransformPoint({0, 0, 1}), {12, 0, 0}, "TransformPoint uses scale");
  ExpectNear(r.p.TransformDirection({0, 0, 1}), {1, 0, 0}, "TransformDirection ignores scale");
  ExpectNear(r.p.TransformVector({0, 0, 1}), {2, 0, 0}, "TransformVector uses scale");
  ExpectNear(r.p.InverseTransformPoint({12, 0, 0}), {0, 0, 1},
             "InverseTransformPoint inverts TransformPoint");
  ExpectNear(r.c.forward(), {1, 0, 0}, "the child turns with its parent");
  ExpectNear(r.c.lossyScale(), {2, 2, 2}, "lossy scale");
  ExpectNear(r.c.localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), {12, 0, 0},
             "matrix agrees with position()");
  ExpectNear(r.c.worldToLocalMatrix().MultiplyPoint3x4({12, 0, 0}), {0, 0, 0}, "worldToLocal inverts");

  // The offset from the parent is (0,0,4). Undoing the turn gives (-4,0,0) and undoing the scale
  // of 2 gives (-2,0,0).
  r.c.SetPosition({10, 0, 4});
  ExpectNear(r.c.localPosition(), {-2, 0, 0},
             "SetPosition computes the local position (world +z is local -x)");
  r.c.SetRotation(Quaternion::identity());
  ExpectNear(r.c.forward(), {0, 0, 1}, "SetRotation sets the world rotation");
  // The parent is turned by 90 degrees, so a world rotation of identity needs a local turn of -90,
  // which reads back as 270.
  EXPECT_NEAR(r.c.localEulerAngles().y, 270.0f, 1e-3f) << "Euler angles read back in [0, 360)";
}

TEST(SceneTransform, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
  Rig r;
  r.c.SetParent(nullptr);  // world pose stays
  ExpectNear(r.c.position(), {12, 0, 0}, "worldPositionStays keeps the world position");
  ExpectNear(r.c.localScale(), {2, 2, 2}, "and the world scale");
  ExpectNear(r.c.forward(), {1, 0, 0}, "and the world rotation");
  // The local position is still (12,0,0) from being a root, but the world position is now
  // (10,0,-24): doubled to 24, turned from +x to -z, then moved by 10.
  r.c.SetParent(&r.p, false);
  ExpectNear(r.c.localPosition(), {12, 0, 0}, "without worldPositionStays the local pose is kept");

  LogCatcher log(r.engine.log());
  // c is already a child of p, so this would close a loop. The call changes nothing, p stays a
  // root, and an error is logged.
  r.p.SetParent(&r.c);
  EXPECT_EQ(r.p.parent(), nullptr) << "a cycle is refused";
  EXPECT_TRUE(log.Contains(LogType::Error, "child of itself"));
}

TEST(SceneTransform, SiblingOrder) {
  Engine engine;
  auto root = SceneObject::Create("root");
  std::vector<Handle<SceneObject>> kids;
  for (const char* n : {"a", "b", "c"}) {
    kids.push_back(SceneObject::Create(n));
    // A new child goes to the end of the list, so the starting order is a, b, c.
    kids.back()->transform().SetParent(&root->transform());
  }
  Transform& t = root->transform();
  EXPECT_EQ(t.GetChild(2)->name(), "c");
  // The order becomes c, a, b, which puts a at index 1.
  kids[2]->transform().SetAsFirstSibling();
  EXPECT_EQ(t.GetChild(0)->name(), "c");
  EXPECT_EQ(kids[0]->transform().GetSiblingIndex(), 1);
  kids[2]->transform().SetAsLastSibling();
  EXPECT_EQ(t.GetChild(2)->name(), "c");
  // An index past the last child gives nullptr rather than throwing.
  EXPECT_EQ(t.GetChild(3), nullptr);
  // The children become roots and stay alive; only the links are cut.
  t.DetachChildren();
  EXPECT_EQ(t.childCount(), 0);
  EXPECT_EQ(kids[0]->transform().parent(), nullptr);
}

TEST(SceneTransform, MovementHelpers) {
  Engine engine;
  auto o = SceneObject::Create("o");
  Transform& t = o->transform();
  t.SetRotation(Quaternion::Euler(0, 90, 0));
  t.Translate({0, 0, 1});  // Self: along local forward = world +x
  ExpectNear(t.position(), {1, 0, 0}, "Translate in Self space follows the rotation");
  t.Translate({0, 0, 1}, Space::World);
  ExpectNear(t.position(), {1, 0, 1}, "Translate in World space");
  t.SetPosition({0, 0, 0});
  t.SetRotation(Quaternion::identity());
  t.Rotate({0, 90, 0});
  ExpectNear(t.forward(), {1, 0, 0}, "Rotate by Euler angles");
  t.Rotate(Vector3::up(), -90.0f, Space::World);
  ExpectNear(t.forward(), {0, 0, 1}, "Rotate about a world axis");

  t.SetPosition({1, 0, 0});
  // The turn applies to both position and rotation: (1,0,0) swings to (0,0,-1), and the forward
  // direction goes from +z to +x.
  t.RotateAround({0, 0, 0}, Vector3::up(), 90.0f);
  ExpectNear(t.position(), {0, 0, -1}, "RotateAround moves about the point (left-handed: +x turns to -z)");
  ExpectNear(t.forward(), {1, 0, 0}, "and turns");

  t.SetPosition({0, 0, 0});
  t.LookAt(Vector3(0, 0, -5));
  ExpectNear(t.forward(), {0, 0, -1}, "LookAt points forward at the target");
  // The target equals the position, so there is no direction to look along and the previous
  // rotation has to stay.
  t.LookAt(Vector3(0, 0, 0));
  ExpectNear(t.forward(), {0, 0, -1}, "LookAt of its own position keeps the rotation");
}

}  // namespace
}  // namespace platform::engine
