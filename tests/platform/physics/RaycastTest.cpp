// Ray casts against mesh, box and sphere colliders: distance limits, layer masks, hit details, all hits,
// colliders that move, switch off or are triggers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"

namespace platform::physics {
namespace {

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::Ray;
using platform::engine::SceneObject;
using platform::engine::Vector3;
using platform::render::Mesh;

// A 20 x 20 quad in the object's z = 0 plane, facing -z (towards a viewer at negative z).
std::shared_ptr<Mesh> Wall() {
  // A new mesh at every call, so a test may edit its wall without changing another's.
  auto mesh = std::make_shared<Mesh>("wall");
  mesh->SetVertices({{-10, -10, 0}, {-10, 10, 0}, {10, 10, 0}, {10, -10, 0}});
  // The winding decides the face: for 0, 1, 2 the edges (0, 20, 0) and (20, 20, 0) have a cross
  // product along -z, so that side can be hit and the other cannot.
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return mesh;
}

class RaycastTest : public ::testing::Test {
 protected:
  // The local handle ends with the function while the object lives on in the scene, so the
  // returned reference stays good until the object is destroyed.
  MeshCollider& MakeWall(const std::string& name, float z, int layer) {
    auto obj = SceneObject::Create(name);
    obj->SetLayer(layer);
    obj->transform().SetPosition({0, 0, z});
    auto& collider = obj->AddComponent<MeshCollider>();
    collider.SetSharedMesh(Wall());
    return collider;
  }

  Engine engine;
};

// One ray against one wall on layer 12. `contract` is the rule being tested and is printed when
// the case fails.
struct LimitCase {
  float wallDistance;
  float maxDistance;
  std::int32_t mask;
  bool hits;
  const char* contract;
};

TEST_F(RaycastTest, MeshColliderWithDistanceLimitAndLayerMask) {
  // A mask has one bit per layer, so 1 << 12 admits layer 12 alone and joining two bits admits
  // both.
  const LimitCase cases[] = {
      {499, 500, 1 << 12, true, "a wall at 499 is within 500"},
      {501, 500, 1 << 12, false, "a wall at 501 is beyond 500"},
      {499, 500, 1 << 10, false, "a wall on layer 12 is not in mask layer 10"},
      {499, 500, (1 << 10) | (1 << 12), true, "a mask of several layers includes 12"},
      {499, Physics::kInfinity, 1 << 12, true, "no limit reaches everything"},
      {2, 1.5f, Physics::AllLayers, false, "a short ray stops before the wall"},
      {499, 500, Physics::DefaultRaycastLayers, true, "default layers include 12"},
  };
  for (const auto& c : cases) {
    // With a shared scene the wall left at 499 by the first case would still be hit in the second,
    // which expects a miss at 501.
    Engine local;  // fresh scene per case
    auto obj = SceneObject::Create("wall");
    obj->SetLayer(12);
    obj->transform().SetPosition({0, 0, c.wallDistance});
    obj->AddComponent<MeshCollider>().SetSharedMesh(Wall());
    RaycastHit hit;
    // Aimed at x = 0.5, y = 0.25 and so off the diagonal x = y that the wall's two triangles
    // share; the ray meets the inside of one triangle.
    const bool got =
        Physics::Raycast(Vector3(0.5f, 0.25f, 0), Vector3::forward(), hit, c.maxDistance, c.mask);
    EXPECT_EQ(got, c.hits) << c.contract;
    // The hit's details mean something only after a successful cast, so they are compared only
    // then.
    if (got && c.hits) {
      EXPECT_NEAR(hit.distance, c.wallDistance, 1e-3f) << c.contract;
      EXPECT_EQ(hit.gameObject(), obj.get()) << "the hit names the collider's object";
    }
  }
}

TEST_F(RaycastTest, HitCarriesPointNormalTriangleAndObject) {
  MeshCollider& wall = MakeWall("wall", 5, 12);
  // The turn is about the vertical line through (0, 0, 5). The ray crosses that line, so the
  // distance stays 5 while the normal turns by 30 degrees.
  wall.transform().SetRotation(platform::engine::Quaternion::Euler(0, 30, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 1, 0}, {0, 0, 1}), hit, 100, 1 << 12));
  EXPECT_LT((hit.point - Vector3(0, 1, 5)).magnitude(), 1e-3f)
      << "the ray crosses the wall's plane at its centre";
  EXPECT_LT((hit.normal - wall.transform().TransformDirection({0, 0, -1})).magnitude(), 1e-3f)
      << "the normal is the face's, in world space";
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
  EXPECT_TRUE(hit.triangleIndex == 0 || hit.triangleIndex == 1);
  EXPECT_EQ(hit.collider.get(), &wall);
  EXPECT_EQ(hit.transform(), &wall.transform());

  // Starts 5 m beyond the wall. Looking away there is nothing ahead; looking back, as in the next
  // check, the wall is in the way but shows its back.
  EXPECT_FALSE(Physics::Raycast(Ray({0, 1, 10}, {0, 0, 1}), hit, 100, 1 << 12)) << "nothing behind the ray";
  EXPECT_FALSE(Physics::Raycast(Ray({0, 1, 10}, {0, 0, -1}), hit, 100, 1 << 12))
      << "the back of a mesh face is not hit";
  EXPECT_FALSE(Physics::Raycast(Ray({0, 1, 0}, {0, 0, 0}), hit)) << "a zero direction hits nothing";
}

TEST_F(RaycastTest, AFrontFaceBehindABackFaceOfTheSameMeshIsHit) {
  // Two quads along z: at z = 2 facing -z, at z = 0 facing +z. A ray going -z meets the back of the first.
  auto mesh = std::make_shared<Mesh>("fold");
  // The first four vertices make the quad at z = 2, the last four the one at z = 0.
  mesh->SetVertices({{-10, -10, 2},
                     {-10, 10, 2},
                     {10, 10, 2},
                     {10, -10, 2},
                     {-10, -10, 0},
                     {-10, 10, 0},
                     {10, 10, 0},
                     {10, -10, 0}});
  // The second quad's triangles list their corners the other way round, which turns them to +z.
  // Triangles 0 and 1 therefore face -z, 2 and 3 face +z.
  mesh->SetTriangles({0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6});
  auto obj = SceneObject::Create("fold");
  obj->AddComponent<MeshCollider>().SetSharedMesh(mesh);
  RaycastHit hit;
  // From z = 5 the ray passes the back of the quad at z = 2 after 3 m and must go on to the front
  // at z = 0, 5 m away. Stopping at the first surface met would lose this hit.
  ASSERT_TRUE(Physics::Raycast(Ray({1, 1, 5}, {0, 0, -1}), hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
  // At x = y = 1 the ray runs through the edge shared by the quad's two triangles, so either index
  // is right.
  EXPECT_TRUE(hit.triangleIndex == 2 || hit.triangleIndex == 3) << hit.triangleIndex;
  EXPECT_LT((hit.normal - Vector3(0, 0, 1)).magnitude(), 1e-4f);
  ASSERT_TRUE(Physics::Raycast(Ray({1, 1, -5}, {0, 0, 1}), hit)) << "from the other side";
  // From z = -5 the quad at z = 0 shows its back and is passed; the front at z = 2 is 7 m away.
  EXPECT_NEAR(hit.distance, 7, 1e-3f);
  EXPECT_TRUE(hit.triangleIndex == 0 || hit.triangleIndex == 1) << hit.triangleIndex;
  ASSERT_TRUE(Physics::Raycast(Ray({1, 1, 1}, {0, 0, 1}), hit)) << "between the quads both face inwards";
  EXPECT_NEAR(hit.distance, 1, 1e-3f);
}

TEST_F(RaycastTest, RaycastAllGivesOneHitPerColliderNearestFirst) {
  // The farthest wall is made first, so the expected order cannot come from the order of creation.
  MakeWall("far", 30, 12);
  MakeWall("near", 10, 12);
  MakeWall("other-layer", 20, 0);
  auto box = SceneObject::Create("box");
  box->SetLayer(12);
  box->transform().SetPosition({0, 0, 15});
  // Centred at 15 and 2 deep, the box has its near face at 14. The ray leaves it again at 16, but
  // the collider is still listed once.
  box->AddComponent<BoxCollider>().SetSize({2, 2, 2});
  const auto hits = Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), 1000, 1 << 12);
  // Must stop the test on a wrong count, because the next lines index up to hits[2].
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject()->name(), "near");
  EXPECT_EQ(hits[1].gameObject()->name(), "box");
  EXPECT_NEAR(hits[1].distance, 14, 1e-2f) << "the box's near face";
  EXPECT_EQ(hits[2].gameObject()->name(), "far");
  // With a limit of 12 only the wall at 10 remains; the box begins at 14.
  EXPECT_EQ(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), 12, 1 << 12).size(), 1u);
}

TEST_F(RaycastTest, CollidersFollowTheirTransformsAndEnabledFlag) {
  auto ball = SceneObject::Create("ball");
  auto& sphere = ball->AddComponent<SphereCollider>();
  sphere.SetRadius(1);
  ball->transform().SetPosition({0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  // Centre at 10 less the radius 1 gives 9.
  EXPECT_NEAR(hit.distance, 9, 1e-2f);
  EXPECT_LT((hit.normal - Vector3(0, 0, -1)).magnitude(), 1e-2f);

  // No frame runs between the move and the cast, so the query itself has to pick up the new pose:
  // 20 - 1 = 19.
  ball->transform().SetPosition({0, 0, 20});
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit))
      << "a moved collider is found where it is now";
  EXPECT_NEAR(hit.distance, 19, 1e-2f);
  ball->transform().SetLocalScale({3, 1, 1});
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  // A sphere stays a sphere under uneven scale: the largest factor, 3, makes the radius 3, and 20
  // - 3 = 17. The scale along the ray is only 1.
  EXPECT_NEAR(hit.distance, 17, 1e-2f) << "the radius grows with the largest scale axis";

  sphere.SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit)) << "a disabled collider is not hit";
  sphere.SetEnabled(true);
  // The collider's own flag is on again here, so the miss comes from the object's state alone.
  ball->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit))
      << "a collider on an inactive object is not hit";
  ball->SetActive(true);
  // Shows that the ball can be hit again, so the miss after its destruction is not left over from
  // the inactive state.
  EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  // Destroys at once, not at the end of a frame. `sphere` refers to a component of this object and
  // must not be used afterwards.
  platform::engine::EngineObject::DestroyImmediate(ball.get());
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit)) << "a destroyed collider is gone";
}

TEST_F(RaycastTest, BoxCentreSizeAndIgnoreRaycastLayer) {
  auto obj = SceneObject::Create("crate");
  auto& box = obj->AddComponent<BoxCollider>();
  // The object stays at the origin, so only this offset moves the box: 5 less half of the depth 4
  // puts the near face at 3.
  box.SetCenter({0, 0, 5});
  box.SetSize({1, 1, 4});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 3, 1e-2f) << "the box sits at its centre offset";
  obj->SetLayer(Physics::IgnoreRaycastLayer);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit)) << "default masks skip layer 2";
  // The same ray with all layers finds the crate, so the miss before it came from the mask and not
  // from the geometry.
  EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, Physics::kInfinity, Physics::AllLayers));
}

TEST_F(RaycastTest, TriggersAreHitUnlessAskedNot) {
  auto zone = SceneObject::Create("zone");
  auto& box = zone->AddComponent<BoxCollider>();
  box.SetTrigger(true);
  zone->transform().SetPosition({0, 0, 4});
  RaycastHit hit;
  // Without an argument for triggers the cast follows the global setting, which lets it hit them;
  // Ignore in the next call overrides that for one cast.
  EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100, Physics::AllLayers,
                                QueryTriggerInteraction::Ignore));
  // A setting for the whole process: it has to be switched back at the end, or later tests with
  // triggers would inherit it.
  Physics::SetQueriesHitTriggers(false);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  Physics::SetQueriesHitTriggers(true);
}

TEST_F(RaycastTest, MeshColliderTakesTheMeshFilterMeshAndFollowsEdits) {
  auto obj = SceneObject::Create("model");
  auto mesh = Wall();
  // Has to be added before the collider, which takes its mesh from the filter when it is created.
  obj->AddComponent<platform::render::MeshFilter>().SetSharedMesh(mesh);
  auto& collider = obj->AddComponent<MeshCollider>();
  EXPECT_EQ(collider.sharedMesh(), mesh) << "a new mesh collider takes the object's mesh";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -3}, {0, 0, 1}), hit));
  // Edits the shared mesh in place without telling the collider. The wall moves from z = 0 to z =
  // 2, so the distance from z = -3 grows from 3 to 5.
  mesh->SetVertices({{-10, -10, 2}, {-10, 10, 2}, {10, 10, 2}, {10, -10, 2}});
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -3}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f) << "an edited mesh is rebuilt";
  collider.SetSharedMesh(std::make_shared<Mesh>());
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -3}, {0, 0, 1}), hit)) << "an empty mesh has nothing to hit";
}

}  // namespace
}  // namespace platform::physics

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics {
namespace {

TEST_F(RaycastTest, CollidersCanBeMadeFromData) {
  // Puts the physics types into the global registry; it must run before a component is asked for
  // by name.
  PhysicsComponentTypes::Register();
  auto& registry = platform::engine::ComponentRegistry::Global();
  auto obj = SceneObject::Create("Effects_hongbaoyu(Clone)");
  obj->transform().SetPosition({0, 0, 10});
  auto* box = registry.AddComponent(*obj, "BoxCollider");
  ASSERT_NE(box, nullptr);
  // A vector may be written as an array or as an object with x, y and z; the result 2 says that
  // both forms were taken.
  EXPECT_EQ(registry.SetFields(*box, nlohmann::ordered_json::parse(
                                         R"({"size": [4, 4, 2], "center": {"x": 0, "y": 0, "z": -1}})")),
            2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  // 10 for the object, -1 for the centre and -1 for half the depth of 2 give 8.
  EXPECT_NEAR(hit.distance, 8, 1e-2f) << "size and centre from data";
  // The registry returns the base type, so the cast also confirms that the name made a Rigidbody.
  auto* body = dynamic_cast<Rigidbody*>(registry.AddComponent(*obj, "Rigidbody"));
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(registry.SetField(*body, "isKinematic", true));
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(registry.HasType("SphereCollider"));
  EXPECT_TRUE(registry.HasType("MeshCollider"));
}

}  // namespace
}  // namespace platform::physics

namespace platform::physics {
namespace {

// Static mesh colliders are cast through their own ray structure, mesh colliders carried by a body through
// the physics engine: both must give the same hits, also for a turned, unevenly scaled mesh.
TEST(StaticMeshRaycastTest, StaticMeshesHitLikeMeshesCarriedByABody) {
  // The two objects share mesh and pose and differ only in layer and body, so any difference in
  // the hits comes from the way the cast is done.
  Engine engine;
  auto bumps = std::make_shared<Mesh>("bumps");
  std::vector<Vector3> vertices;
  // Fills a 5 x 5 grid row by row, so vertex (x, z) has index z * 5 + x, on which the triangles
  // below rely. Heights repeat between 0 and 0.9: x = 1, z = 0 gives 7 % 4 = 3 and so 0.9.
  for (int z = 0; z <= 4; ++z)
    for (int x = 0; x <= 4; ++x)
      vertices.emplace_back(float(x), 0.3f * float((x * 7 + z * 3) % 4), float(z));
  std::vector<int> triangles;
  for (int z = 0; z < 4; ++z)
    for (int x = 0; x < 4; ++x) {
      // `i` is a cell's corner and `up` the vertex one row further. For x = 2, z = 1 they are 7
      // and 12, giving triangles 7, 12, 13 and 7, 13, 8. The 16 cells make 32 triangles.
      const int i = z * 5 + x, up = i + 5;
      triangles.insert(triangles.end(), {i, up, up + 1, i, up + 1, i + 1});  // facing +y
    }
  bumps->SetVertices(vertices);
  bumps->SetTriangles(triangles);
  auto place = [&](const char* name, int layer, bool carried) {
    auto obj = SceneObject::Create(name);
    obj->SetLayer(layer);
    obj->transform().SetPosition({2, 1, -3});
    obj->transform().SetRotation(platform::engine::Quaternion::Euler(10, 35, -5));
    obj->transform().SetLocalScale({2, 0.5f, 3});
    obj->AddComponent<MeshCollider>().SetSharedMesh(bumps);
    // Kinematic, so the carried copy is not pulled away from the static one by gravity.
    if (carried) obj->AddComponent<Rigidbody>().SetKinematic(true);
    return obj;
  };
  auto still = place("static", 8, false);
  auto carried = place("carried", 9, true);
  struct RayCase {
    Vector3 origin, direction;
  };
  std::vector<RayCase> rays;
  // The middle of the grid in world space; the rays start around it, so they follow the mesh if
  // its pose is changed.
  const Vector3 centre = still->transform().TransformPoint({2, 0, 2});
  // A fixed spread instead of random rays: starting points up to 4 m off in x and 5 m in z,
  // pointing mostly down, the same in every run.
  for (int i = 0; i < 40; ++i) {
    const float a = 0.37f * i, b = 0.61f * i;
    rays.push_back({{centre.x + 4 * std::sin(a), 6, centre.z + 5 * std::cos(b)},
                    Vector3(0.2f * std::sin(b), -1, 0.1f).normalized()});
  }
  rays.push_back({{4, -5, 2}, Vector3::up()});         // from below: back faces only
  rays.push_back({{-20, 1.5f, 0}, Vector3::right()});  // grazing along the mesh
  rays.push_back({{3, 10, 1}, Vector3(0, -1, 0)});
  int hits = 0;
  for (const RayCase& r : rays) {
    SCOPED_TRACE(testing::Message() << "ray from (" << r.origin.x << ", " << r.origin.y << ", " << r.origin.z
                                    << ")");
    RaycastHit a, b;
    // Both meshes fill the same space, so the layer mask is what lets each cast see only one of
    // them.
    const bool hitA = Physics::Raycast(r.origin, r.direction, a, 100, 1 << 8);
    const bool hitB = Physics::Raycast(r.origin, r.direction, b, 100, 1 << 9);
    ASSERT_EQ(hitA, hitB);
    // Both casts missed, as the line above has made sure; there is nothing to compare.
    if (!hitA) continue;
    ++hits;
    EXPECT_EQ(a.collider.get(), still->GetComponent<MeshCollider>());
    EXPECT_NEAR(a.distance, b.distance, 1e-3f);
    EXPECT_NEAR(a.normal.x, b.normal.x, 1e-4f);
    EXPECT_NEAR(a.normal.y, b.normal.y, 1e-4f);
    EXPECT_NEAR(a.normal.z, b.normal.z, 1e-4f);
    // Both ways must number the triangles as the mesh does, not by an order of their own.
    EXPECT_EQ(a.triangleIndex, b.triangleIndex);
    // The two hits lie at the same distance up to rounding, so either may come first; only the
    // count and the distances are checked.
    const auto all = Physics::RaycastAll(Ray(r.origin, r.direction), 100, (1 << 8) | (1 << 9));
    ASSERT_EQ(all.size(), 2u) << "one hit per collider";
    EXPECT_NEAR(all[0].distance, all[1].distance, 1e-3f);
  }
  // Guards against an empty success: if the rays missed, the loop would skip its comparisons and
  // still pass.
  EXPECT_GT(hits, 20) << "most rays meet the mesh";
  RaycastHit below;
  EXPECT_FALSE(Physics::Raycast({4, -5, 2}, Vector3::up(), below, 100, 1 << 8)) << "back faces are not hit";
}

}  // namespace
}  // namespace platform::physics

namespace platform::physics {
namespace {

// Queries skip bringing the world up to date while nothing has changed: every kind of change between two
// ray casts must still be seen by the second one, for static meshes (cast through their own structure) as
// for other colliders.
struct StaleCase {
  // Names the case in the failure output. The struct serves both tests below; in the second one
  // the first argument of `apply` is a box instead of a wall.
  const char* change;
  std::function<void(SceneObject& wall, SceneObject& holder)> apply;
  bool hits;
  float distance;  // of the second cast, when it hits
};

TEST(RaycastChangeTest, ChangesBetweenTwoCastsAreSeenByTheSecond) {
  // Each case starts with the holder at z = 1 and the wall 9 further, at 10, with the ray starting
  // at z = 0. Taken off its parent, the wall keeps its local 9 as its world position, hence the
  // distance 9.
  const StaleCase cases[] = {
      {"moved",
       [](SceneObject& w, SceneObject&) {
         w.transform().SetPosition({0, 0, 14});
       },
       true, 14},
      {"local position set",
       [](SceneObject& w, SceneObject&) {
         // Relative to the holder: 1 + 3 = 4.
         w.transform().SetLocalPosition({0, 0, 3});
       },
       true, 4},
      {"parent moved",
       [](SceneObject&, SceneObject& h) {
         // The wall's own values do not change, only its parent's: 5 + 9 = 14.
         h.transform().SetLocalPosition({0, 0, 5});
       },
       true, 14},
      {"parent scaled",
       [](SceneObject&, SceneObject& h) {
         // The scale stretches the wall's local offset: 1 + 2 x 9 = 19.
         h.transform().SetLocalScale({1, 1, 2});
       },
       true, 19},
      {"parent turned away",
       [](SceneObject&, SceneObject& h) {
         // Swings the wall round the holder to z = 1 - 9 = -8, behind the start of the ray.
         h.transform().SetRotation(platform::engine::Quaternion::Euler(0, 180, 0));
       },
       false, 0},
      {"turned to show its back",
       [](SceneObject& w, SceneObject&) {
         // The wall stays at 10 and still crosses the ray, but now turns its back to it.
         w.transform().SetLocalEulerAngles({0, 180, 0});
       },
       false, 0},
      {"taken off its parent", [](SceneObject& w, SceneObject&) { w.transform().SetParent(nullptr, false); },
       true, 9},
      {"disabled", [](SceneObject& w, SceneObject&) { w.GetComponent<MeshCollider>()->SetEnabled(false); },
       false, 0},
      {"parent made inactive", [](SceneObject&, SceneObject& h) { h.SetActive(false); }, false, 0},
      {"layer left the mask", [](SceneObject& w, SceneObject&) { w.SetLayer(3); }, false, 0},
      {"made a trigger",
       [](SceneObject& w, SceneObject&) { w.GetComponent<MeshCollider>()->SetTrigger(true); }, false, 0},
      {"mesh edited",
       [](SceneObject& w, SceneObject&) {
         // Changes the mesh and not the collider: 2 further along local z, so 10 + 2 = 12.
         w.GetComponent<MeshCollider>()->sharedMesh()->SetVertices(
             {{-10, -10, 2}, {-10, 10, 2}, {10, 10, 2}, {10, -10, 2}});
       },
       true, 12},
      {"mesh emptied",
       [](SceneObject& w, SceneObject&) {
         w.GetComponent<MeshCollider>()->SetSharedMesh(std::make_shared<Mesh>());
       },
       false, 0},
      {"carried by a kinematic body",
       [](SceneObject& w, SceneObject&) { w.AddComponent<Rigidbody>().SetKinematic(true); }, true, 10},
      {"destroyed",
       [](SceneObject& w, SceneObject&) { platform::engine::EngineObject::DestroyImmediate(&w); }, false, 0},
      {"a box put in front",
       [](SceneObject&, SceneObject& h) {
         auto box = SceneObject::Create("box");
         box->SetLayer(12);
         // The box is placed relative to the holder: centre at 1 + 5 = 6, near face at 5. The wall
         // behind it is still there, so the nearer collider must win.
         box->transform().SetParent(&h.transform(), false);
         box->transform().SetLocalPosition({0, 0, 5});
         box->AddComponent<BoxCollider>().SetSize({4, 4, 2});
       },
       true, 5},
      {"a box off the ray grown onto it",
       [](SceneObject&, SceneObject&) {
         auto box = SceneObject::Create("box");
         box->SetLayer(3);
         box->transform().SetPosition({0, 0, 5});
         auto& collider = box->AddComponent<BoxCollider>();
         // The small box reaches only to y = 0.5 and the ray runs at y = 1. This cast also makes
         // the world take in the small box, so the new layer and size that follow are changes to a
         // known collider.
         ASSERT_FALSE(Physics::Raycast(Ray({0, 1, 0}, {0, 0, 1}), 100, 1 << 3)) << "a small box off the ray";
         box->SetLayer(12);
         // Now 2 m to every side: it reaches the ray's height and its near face lies at 5 - 2 = 3.
         collider.SetSize({4, 4, 4});
       },
       true, 3},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.change);
    Engine engine;
    auto holder = SceneObject::Create("holder");
    holder->transform().SetPosition({0, 0, 1});
    auto wall = SceneObject::Create("wall");
    wall->SetLayer(12);
    wall->transform().SetParent(&holder->transform(), false);
    wall->transform().SetLocalPosition({0, 0, 9});
    wall->AddComponent<MeshCollider>().SetSharedMesh(Wall());
    const Ray ray({0, 1, 0}, {0, 0, 1});
    RaycastHit hit;
    // Triggers are ignored in every cast here; that is why the case that makes the wall a trigger
    // expects a miss.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100, 1 << 12, QueryTriggerInteraction::Ignore));
    ASSERT_NEAR(hit.distance, 10, 1e-3f);
    // A second cast with nothing changed may skip the update, and must still give the same answer.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100, 1 << 12, QueryTriggerInteraction::Ignore))
        << "nothing changed";
    ASSERT_NEAR(hit.distance, 10, 1e-3f);
    c.apply(*wall, *holder);
    // No frame runs after the change, so the query alone has to notice it.
    const bool got = Physics::Raycast(ray, hit, 100, 1 << 12, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(got, c.hits);
    if (got && c.hits) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
    // The list of all hits must see the change too. Its first entry is the nearest, so it is
    // comparable with the single cast.
    const auto all = Physics::RaycastAll(ray, 100, 1 << 12, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(all.empty(), !c.hits) << "all hits agree";
    if (!all.empty()) {
      EXPECT_NEAR(all.front().distance, c.distance, 1e-3f);
    }
  }
}

// Between two casts only poses changed: the second sees where each box now is, whether it stands alone or a
// kinematic body carries it, and whether or not a static mesh stands in the same world.
TEST(RaycastChangeTest, MovesBetweenTwoCastsAreSeenByTheSecond) {
  // The box is 2 deep and centred at 10, so the first cast gives 9. The distances below are the
  // new centre less half the depth.
  const StaleCase cases[] = {
      {"moved",
       [](SceneObject& b, SceneObject&) {
         b.transform().SetPosition({0, 0, 14});
       },
       true, 13},
      {"parent moved",
       [](SceneObject&, SceneObject& h) {
         // Centre at 5 + 9 = 14, near face at 13.
         h.transform().SetLocalPosition({0, 0, 5});
       },
       true, 13},
      {"parent scaled",
       [](SceneObject&, SceneObject& h) {
         // The scale acts on offset and depth alike: centre at 1 + 18 = 19, depth 4, near face at
         // 17.
         h.transform().SetLocalScale({1, 1, 2});
       },
       true, 17},
      {"moved off the ray",
       [](SceneObject& b, SceneObject&) {
         // The box is 4 high, so at y = 30 it is far above the ray at y = 1.
         b.transform().SetPosition({0, 30, 10});
       },
       false, 0},
      {"parent turned away",
       [](SceneObject&, SceneObject& h) {
         h.transform().SetRotation(platform::engine::Quaternion::Euler(0, 180, 0));
       },
       false, 0},
  };
  struct World {
    const char* name;
    bool carried;
    bool withMesh;  // a static mesh off the ray in the same world
  };
  // A mesh without a body is cast through a separate structure, so its presence must not hide the
  // box's moves. With five changes for each world, 15 combinations run.
  const World worlds[] = {{"a box", false, false},
                          {"a box on a kinematic body", true, false},
                          {"a box beside a static mesh", false, true}};
  for (const World& w : worlds) {
    for (const StaleCase& c : cases) {
      SCOPED_TRACE(std::string(w.name) + ", " + c.change);
      Engine engine;
      auto holder = SceneObject::Create("holder");
      holder->transform().SetPosition({0, 0, 1});
      auto box = SceneObject::Create("box");
      box->SetLayer(12);
      box->transform().SetParent(&holder->transform(), false);
      box->transform().SetLocalPosition({0, 0, 9});
      box->AddComponent<BoxCollider>().SetSize({4, 4, 2});
      if (w.carried) box->AddComponent<Rigidbody>().SetKinematic(true);
      // Declared outside the block below, so the handle lasts to the end of the case; it is left
      // empty when the world has no mesh.
      Handle<SceneObject> aside;
      if (w.withMesh) {
        aside = SceneObject::Create("aside");
        aside->SetLayer(12);
        // The wall then spans y = -60 to -40 and cannot be hit by the ray. It has the same layer
        // as the box, so the mask does not exclude it.
        aside->transform().SetPosition({0, -50, 0});
        aside->AddComponent<MeshCollider>().SetSharedMesh(Wall());
      }
      const Ray ray({0, 1, 0}, {0, 0, 1});
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(ray, hit, 100, 1 << 12, QueryTriggerInteraction::Ignore));
      ASSERT_NEAR(hit.distance, 9, 1e-3f);
      // Unlike in the test above, steps run between the casts, so the change comes after physics
      // has already taken the box in.
      engine.RunFrames(2);  // fixed steps take the world as it stands
      c.apply(*box, *holder);
      const bool got = Physics::Raycast(ray, hit, 100, 1 << 12, QueryTriggerInteraction::Ignore);
      EXPECT_EQ(got, c.hits);
      if (got && c.hits) {
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
      }
      // The step must not put the box back to its old place, and the answer must be the same as
      // just before it.
      engine.RunFrame();
      EXPECT_EQ(Physics::Raycast(ray, hit, 100, 1 << 12, QueryTriggerInteraction::Ignore), c.hits)
          << "and after the next fixed step";
    }
  }
}

}  // namespace
}  // namespace platform::physics
