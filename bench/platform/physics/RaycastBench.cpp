// Ray casts against a 1,000,000-triangle static mesh collider (a bumpy 1000 x 500 m terrain, 1 m cells): rays
// per second through Physics::Raycast on one core (the collider's transform read, the layer filter, Embree
// with the front-face filter), and the same rays straight through Embree as the reference. And a ray's cost
// in a world of 1 and of 1,000 colliders it never meets, one of them moving.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/common/RatioGoal.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"

#ifdef VESSA_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {

using platform::engine::Vector3;

constexpr int kCellsX = 1000;
constexpr int kCellsZ = 500;  // 1000 x 500 cells x 2 triangles = 1,000,000 triangles

float Height(float x, float z) {
  return 2.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f) + 0.3f * std::sin(x * 0.9f + z);
}

std::shared_ptr<platform::render::Mesh> Terrain() {
  std::vector<Vector3> vertices;
  vertices.reserve(static_cast<std::size_t>(kCellsX + 1) * (kCellsZ + 1));
  for (int z = 0; z <= kCellsZ; ++z) {
    for (int x = 0; x <= kCellsX; ++x)
      vertices.emplace_back(float(x), Height(float(x), float(z)), float(z));
  }
  std::vector<int> triangles;
  triangles.reserve(static_cast<std::size_t>(kCellsX) * kCellsZ * 6);
  for (int z = 0; z < kCellsZ; ++z) {
    for (int x = 0; x < kCellsX; ++x) {
      const int i = z * (kCellsX + 1) + x;
      const int up = i + kCellsX + 1;
      // Clockwise seen from above: faces +y, so downward rays hit the front.
      triangles.insert(triangles.end(), {i, up, up + 1, i, up + 1, i + 1});
    }
  }
  auto mesh = std::make_shared<platform::render::Mesh>("terrain");
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

struct RaySet {
  std::vector<Vector3> origins;
  std::vector<Vector3> directions;
};

// Ground-snapping rays (straight down from 20 m) mixed with oblique view rays across the terrain.
RaySet Rays(std::size_t count) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> ux(5.0f, kCellsX - 5.0f), uz(5.0f, kCellsZ - 5.0f), ud(-1.0f, 1.0f);
  RaySet rays;
  for (std::size_t i = 0; i < count; ++i) {
    const float x = ux(rng), z = uz(rng);
    rays.origins.emplace_back(x, 20.0f, z);
    if (i % 2 == 0) {
      rays.directions.push_back(Vector3::down());
    } else {
      rays.directions.push_back(Vector3(ud(rng), -0.3f, ud(rng)).normalized());
    }
  }
  return rays;
}

const std::shared_ptr<platform::render::Mesh>& SharedTerrain() {
  static const auto mesh = Terrain();
  return mesh;
}

void BM_RaycastMeshCollider(benchmark::State& state) {
  platform::engine::Engine engine;
  auto obj = platform::engine::SceneObject::Create("terrain");
  obj->AddComponent<platform::physics::MeshCollider>().SetSharedMesh(SharedTerrain());
  platform::physics::Physics::WaitForShapeBuilds();  // builds the triangle tree outside the timing
  const RaySet rays = Rays(4096);
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    platform::physics::RaycastHit hit;
    const std::size_t k = i++ & 4095;
    hits += platform::physics::Physics::Raycast(rays.origins[k], rays.directions[k], hit, 500.0f);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastMeshCollider)->Unit(benchmark::kMicrosecond);

void BM_RaycastEmbreeReference(benchmark::State& state) {
#ifdef VESSA_HAVE_EMBREE
  const auto& mesh = *SharedTerrain();
  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene scene = rtcNewScene(device);
  RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(
      geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), mesh.vertices().size()));
  for (std::size_t v = 0; v < mesh.vertices().size(); ++v) {
    vb[3 * v] = mesh.vertices()[v].x;
    vb[3 * v + 1] = mesh.vertices()[v].y;
    vb[3 * v + 2] = mesh.vertices()[v].z;
  }
  const std::vector<int> tris = mesh.triangles();
  auto* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
      geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), tris.size() / 3));
  for (std::size_t t = 0; t < tris.size(); ++t)
    ib[t] = static_cast<unsigned>(tris[t]);
  rtcCommitGeometry(geometry);
  rtcAttachGeometry(scene, geometry);
  rtcReleaseGeometry(geometry);
  rtcCommitScene(scene);
  const RaySet rays = Rays(4096);
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & 4095;
    RTCRayHit rh{};
    rh.ray.org_x = rays.origins[k].x;
    rh.ray.org_y = rays.origins[k].y;
    rh.ray.org_z = rays.origins[k].z;
    rh.ray.dir_x = rays.directions[k].x;
    rh.ray.dir_y = rays.directions[k].y;
    rh.ray.dir_z = rays.directions[k].z;
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = 500.0f;
    rh.ray.mask = 0xFFFFFFFFu;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &rh);
    hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    benchmark::DoNotOptimize(rh);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
  rtcReleaseScene(scene);
  rtcReleaseDevice(device);
#else
  state.SkipWithError("Embree (vessa::embree, libembree-dev) is not available: no reference for the ratio");
#endif
}
BENCHMARK(BM_RaycastEmbreeReference)->Unit(benchmark::kMicrosecond);

VESSA_BENCH_RATIO("ray cast on the 1M-triangle static mesh against Embree", "BM_RaycastMeshCollider",
                  "BM_RaycastEmbreeReference", 1.5);

// Rays straight down onto a 100 x 100 m ground mesh, with `state.range(0)` box colliders standing 1 km away
// (a world of many objects the rays never meet). Nothing moves between the rays: what a ray costs itself.
void BM_RayOnTheGroundAmongDistantBoxes(benchmark::State& state) {
  platform::engine::Engine engine;
  auto ground = std::make_shared<platform::render::Mesh>("ground");
  ground->SetVertices({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}});
  ground->SetTriangles({0, 1, 2, 0, 2, 3});
  platform::engine::SceneObject::Create("ground")
      ->AddComponent<platform::physics::MeshCollider>()
      .SetSharedMesh(ground);
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> boxes;
  for (int i = 0; i < state.range(0); ++i) {
    auto box = platform::engine::SceneObject::Create("box");
    box->transform().SetPosition(Vector3(1000.0f + float(i % 40) * 3, 0, float(i / 40) * 3));
    box->AddComponent<platform::physics::BoxCollider>();
    boxes.push_back(box);
  }
  platform::physics::Physics::WaitForShapeBuilds();
  std::size_t i = 0;
  for (auto _ : state) {
    platform::physics::RaycastHit hit;
    const float x = float(i++ % 97) + 1.5f, z = float(i % 89) + 2.5f;
    benchmark::DoNotOptimize(
        platform::physics::Physics::Raycast(Vector3(x, 10, z), Vector3::down(), hit, 20));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RayOnTheGroundAmongDistantBoxes)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

VESSA_BENCH_RATIO("a ray among 1,000 distant boxes against the same ray among 1 (the cost does not grow)",
                  "BM_RayOnTheGroundAmongDistantBoxes/1000", "BM_RayOnTheGroundAmongDistantBoxes/1", 1.5);

}  // namespace
