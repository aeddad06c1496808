// Ray casts through the static meshes all at once (one scene for the world, an instance of each mesh until
// the world's one copy is built off the main thread) answer as each mesh cast alone would, before and after
// that copy, and after a mesh moves. Large meshes have their structures built off the main thread: until
// they are there, a query answers as if the collider had no mesh.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorkerPool.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/ShapeBuilders.h"

namespace platform::physics {
namespace {

using platform::engine::Engine;
using platform::engine::EngineOptions;
using platform::engine::Handle;
using platform::engine::Quaternion;
using platform::engine::Ray;
using platform::engine::SceneObject;
using platform::engine::Vector3;
using platform::render::Mesh;

// A bumpy grid of cells x cells metre cells in the x-z plane, facing +y.
std::shared_ptr<Mesh> Bumps(int cells) {
  auto mesh = std::make_shared<Mesh>("bumps");
  std::vector<Vector3> vertices;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      vertices.emplace_back(float(x), 0.3f * float((x * 7 + z * 3) % 4), float(z));
  std::vector<int> triangles;
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      const int i = z * (cells + 1) + x, up = i + cells + 1;
      triangles.insert(triangles.end(), {i, up, up + 1, i, up + 1, i + 1});
    }
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

struct Placed {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
  int layer;
  bool trigger;
};

class StaticSceneTest : public ::testing::Test {
 protected:
  StaticSceneTest() : engine(EngineOptions{.workerThreads = 1}) {}

  void Place(const std::shared_ptr<Mesh>& mesh, const std::vector<Placed>& places) {
    for (const Placed& p : places) {
      auto obj = SceneObject::Create("mesh" + std::to_string(colliders.size()));
      obj->SetLayer(p.layer);
      obj->transform().SetPosition(p.position);
      obj->transform().SetRotation(Quaternion::Euler(p.euler));
      obj->transform().SetLocalScale(p.scale);
      auto& collider = obj->AddComponent<MeshCollider>();
      collider.SetSharedMesh(mesh);
      collider.SetTrigger(p.trigger);
      colliders.push_back(&collider);
    }
  }

  // Every ray through the world against the nearest of each collider cast alone (layer mask and triggers
  // applied by hand): the same collider, distance, normal and triangle. The rays go down from above the
  // meshes, or up from below them with `upward`. Each is cast into a new hit and into one hit reused for
  // ray after ray, which answers the same.
  void ExpectLikeEachAlone(const char* state, std::int32_t mask, QueryTriggerInteraction triggers,
                           bool upward = false) {
    SCOPED_TRACE(state);
    int hits = 0;
    RaycastHit reused;
    for (int i = 0; i < 120; ++i) {
      const float a = 0.37f * i, b = 0.61f * i;
      const Ray ray({6 + 9 * std::sin(a), upward ? -6.0f : 12.0f, 5 + 9 * std::cos(b)},
                    Vector3(0.3f * std::sin(b), upward ? 1.0f : -1.0f, 0.2f * std::cos(a)));
      RaycastHit expected;
      bool any = false;
      for (MeshCollider* c : colliders) {
        if (((static_cast<std::uint32_t>(mask) >> c->gameObject().layer()) & 1u) == 0) continue;
        if (c->isTrigger() && triggers == QueryTriggerInteraction::Ignore) continue;
        RaycastHit alone;
        if (c->Raycast(ray, alone, 50) && (!any || alone.distance < expected.distance)) {
          expected = alone;
          any = true;
        }
      }
      RaycastHit hit;
      const bool got = Physics::Raycast(ray, hit, 50, mask, triggers);
      ASSERT_EQ(got, any) << "ray " << i << ": the world's cast hits when one of its meshes alone does";
      ASSERT_EQ(Physics::Raycast(ray, reused, 50, mask, triggers), got) << "ray " << i;
      if (!got) continue;
      EXPECT_EQ(reused.collider.get(), hit.collider.get())
          << "ray " << i << ": a reused hit names this ray's collider, not the last one's";
      EXPECT_EQ(reused.distance, hit.distance) << "ray " << i;
      EXPECT_EQ(reused.point, hit.point) << "ray " << i;
      EXPECT_EQ(reused.normal, hit.normal) << "ray " << i;
      EXPECT_EQ(reused.triangleIndex, hit.triangleIndex) << "ray " << i;
      ++hits;
      EXPECT_EQ(hit.collider.get(), expected.collider.get()) << "ray " << i << ": the nearest mesh is hit";
      EXPECT_NEAR(hit.distance, expected.distance, 1e-3f) << "ray " << i;
      EXPECT_LT((hit.normal - expected.normal).magnitude(), 1e-4f)
          << "ray " << i << ": the normal is the one mesh's, turned with its pose";
      EXPECT_EQ(hit.triangleIndex, expected.triangleIndex) << "ray " << i;
    }
    EXPECT_GT(hits, 20) << "many rays meet a mesh";
  }

  Engine engine;
  std::vector<MeshCollider*> colliders;
};

TEST_F(StaticSceneTest, ManyStaticMeshesHitAsEachAloneWould) {
  // The one worker is held: the world's one copy of the meshes waits, and casts take the instances.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  engine.workers().Schedule([released] { released.wait(); });
  Place(Bumps(6),
        {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 8, false},
         {{3, 0.5f, 2}, {10, 35, -5}, {2, 0.5f, 3}, 9, false},    // turned, unevenly scaled, overlapping
         {{-4, 2, 6}, {0, 90, 0}, {1.5f, 1.5f, 1.5f}, 8, false},  // above the first in places
         {{8, 1, -2}, {5, -20, 0}, {1, 2, 1}, 10, true}});        // a trigger
  ExpectLikeEachAlone("instances", Physics::AllLayers, QueryTriggerInteraction::Collide);
  ExpectLikeEachAlone("instances, a layer left out", ~(1 << 9), QueryTriggerInteraction::Collide);
  ExpectLikeEachAlone("instances, triggers left out", Physics::AllLayers, QueryTriggerInteraction::Ignore);

  release.set_value();
  Physics::WaitForShapeBuilds();
  ExpectLikeEachAlone("one scene", Physics::AllLayers, QueryTriggerInteraction::Collide);
  ExpectLikeEachAlone("one scene, a layer left out", ~(1 << 9), QueryTriggerInteraction::Collide);
  ExpectLikeEachAlone("one scene, triggers left out", Physics::AllLayers, QueryTriggerInteraction::Ignore);

  colliders[0]->transform().SetPosition({1, -0.5f, 1});
  colliders[1]->gameObject().SetLayer(8);
  ExpectLikeEachAlone("a mesh moved, another's layer changed", ~(1 << 9), QueryTriggerInteraction::Collide);
  Physics::WaitForShapeBuilds();
  ExpectLikeEachAlone("the one scene again", ~(1 << 9), QueryTriggerInteraction::Collide);
}

TEST_F(StaticSceneTest, RaysMeetingBackFacesFirstGoOnToTheFrontFacesBeyond) {
  // Rays up from below meet the upward meshes' back faces first, then the front face of the one turned
  // over above them (or nothing): the nearest triangle is not the answer, the ray is cast again.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  engine.workers().Schedule([released] { released.wait(); });
  Place(Bumps(6), {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 8, false},
                   {{3, 0.5f, 2}, {10, 35, -5}, {2, 0.5f, 3}, 9, false},
                   {{-2, 5, 14}, {180, 0, 0}, {2, 1, 2}, 10, false},            // turned over: faces down
                   {{-3, 3, 15}, {180, 20, 0}, {2.5f, 1.5f, 2.5f}, 8, true}});  // turned over, a trigger
  ExpectLikeEachAlone("instances, up", Physics::AllLayers, QueryTriggerInteraction::Collide, true);
  ExpectLikeEachAlone("instances, up, the turned layer left out", ~(1 << 10),
                      QueryTriggerInteraction::Collide, true);
  ExpectLikeEachAlone("instances, down", Physics::AllLayers, QueryTriggerInteraction::Collide);

  release.set_value();
  Physics::WaitForShapeBuilds();
  ExpectLikeEachAlone("one scene, up", Physics::AllLayers, QueryTriggerInteraction::Collide, true);
  ExpectLikeEachAlone("one scene, up, the turned layer left out", ~(1 << 10),
                      QueryTriggerInteraction::Collide, true);
  ExpectLikeEachAlone("one scene, up, triggers left out", Physics::AllLayers, QueryTriggerInteraction::Ignore,
                      true);
  ExpectLikeEachAlone("one scene, down", Physics::AllLayers, QueryTriggerInteraction::Collide);
}

TEST(LargeMeshBuildTest, ALargeMeshIsBuiltOffTheFrameAndAnsweredAsNoneUntilThen) {
  Engine engine;
  auto mesh = Bumps(80);  // 12,800 triangles: built on a worker
  ASSERT_GE(mesh->triangles().size() / 3, kMeshBuildOffMainThreadTriangles);
  auto obj = SceneObject::Create("model");
  auto& collider = obj->AddComponent<MeshCollider>();
  // The one worker's queue is held, so the build cannot end before the first cast.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  engine.workers().Schedule([released] { released.wait(); });
  engine.workers().Schedule([released] { released.wait(); });
  collider.SetSharedMesh(mesh);
  const Vector3 above(40, 10, 40);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(above, Vector3::down(), hit, 50))
      << "a query before the structure is there answers as if the collider had no mesh";
  EXPECT_FALSE(Physics::Raycast(above, Vector3::down(), hit, 50)) << "and goes on doing so while it is built";
  release.set_value();
  for (int frame = 0; frame < 2000 && !Physics::Raycast(above, Vector3::down(), hit, 50); ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine.RunFrame();  // a frame's start hands a finished build over
  }
  ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, 50))
      << "once built, the structure is handed over on the main thread and the collider is hit";
  EXPECT_EQ(hit.collider.get(), &collider);
  EXPECT_GE(hit.point.y, -0.01f);
  EXPECT_LE(hit.point.y, 0.91f) << "the bumps' own height";

  // An edit of the mesh: the old structure goes, the new one is built off the frame again.
  auto flat = Bumps(80);
  std::vector<Vector3> lowered = flat->vertices();
  for (Vector3& v : lowered)
    v.y -= 5;
  mesh->SetVertices(lowered);
  Physics::WaitForShapeBuilds();
  ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, 50));
  EXPECT_LT(hit.point.y, -4.0f) << "the edited mesh's structure answers after its build";
}

TEST(LargeMeshBuildTest, ABuildThatEndsWithinAFrameIsTakenAtTheNextFramesStart) {
  Engine engine;
  auto mesh = Bumps(30);  // 1,800 triangles, a building of the sample site's size: built on a worker
  ASSERT_GE(mesh->triangles().size() / 3, kMeshBuildOffMainThreadTriangles);
  auto obj = SceneObject::Create("building");
  auto& collider = obj->AddComponent<MeshCollider>();
  collider.SetSharedMesh(mesh);
  const Vector3 above(15, 10, 15);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(above, Vector3::down(), hit, 50)) << "the first query starts the build";
  while (engine.workers().queued() > 0 || engine.workers().running() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The collider moves, so the world looks at it again within this frame, with its build already done.
  obj->transform().SetPosition({0, 0.25f, 0});
  EXPECT_FALSE(Physics::Raycast(above, Vector3::down(), hit, 50))
      << "a build that ended within a frame is not taken in it: the frame a collider appears at must not "
         "depend on how fast the worker was";
  engine.RunFrame();
  ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, 50)) << "the next frame's start hands it over";
  EXPECT_EQ(hit.collider.get(), &collider);
  EXPECT_GE(hit.point.y, 0.24f) << "at the collider's new place";
}

}  // namespace
}  // namespace platform::physics
