// Navigation speed:
//  - one following step (next point, off-route test, segment 0 with its two ground rays, the legs when the
//    index changes, the progress report) on a 100-point and on a 10,000-point route: each against its
//    budget of 1 % of a 33 ms frame, and the long route against the short one (the step must not grow with
//    the route);
//  - the grounding rays of a route change (118 rays straight down, at most 20 m, mask 0x20400) on the sample
//    site's real-world meshes through Physics::Raycast, against the same rays through Embree: the counter
//    "ratio" of the Embree benchmark is ours / Embree (below 1 is faster), and the ratio goal prints the
//    same pair from the medians. Run the whole file (no filter) so both halves of the pair run; the site
//    comes from the build (target vessa_site_data).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/common/RatioGoal.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "world/ResourceManager.h"

#ifdef VESSA_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {

using platform::engine::Vector3;

// The stretch walked, back and forth, in the middle of either route, at the same place in the scene: the
// same walk over the same ground on both, so that only the route's length differs.
constexpr float kWalkMetres = 80.0f;
constexpr float kStepMetres = 0.05f;  // a walker at 1.5 m/s, one frame

// A winding route along scene +x, a point a metre, turning gently left and right.
float Winding(float x) {
  return 3.0f * std::sin(x * 0.05f);
}

void BM_FollowingStep(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  platform::engine::Engine engine;
  // Route point i lies at x = i - first: the stretch from x = -40 to 40 m is the middle of the route.
  const int first = points / 2;
  const float middle = -kWalkMetres / 2.0f;
  // The same ground under the stretch on both routes (a ray's cost depends on the collider's size).
  auto ground = platform::engine::SceneObject::Create("ground");
  ground->SetLayer(10);
  ground->AddComponent<platform::physics::BoxCollider>().SetSize(Vector3(300, 1, 200));
  ground->transform().SetPosition(Vector3(middle + kWalkMetres / 2.0f, -0.5f, 0));
  platform::physics::Physics::SyncTransforms();
  NavigationManager* manager = NavigationManager::Instance();
  manager->RegisterNavigationListener(
      [](const NavigationStatus& status) { benchmark::DoNotOptimize(status); });
  std::vector<Vector3> route;
  for (int i = 0; i < points; ++i)
    route.emplace_back(static_cast<float>(i - first), 0.5f, Winding(static_cast<float>(i - first)));
  std::vector<NavigationManager::NaviData> data(static_cast<std::size_t>(points), {"", "", 1});
  data.back().status = 9;
  NavigationManager::m_IsNavigating = true;
  manager->m_PosList = route;
  manager->m_dataList = data;
  manager->IndexRoute();
  manager->check_updating = true;
  // The walker has followed the route to the stretch's start.
  float along = middle;
  manager->m_StartIndex = first + static_cast<int>(along) + 1;
  manager->m_last_position = Vector3(along, 1.5f, Winding(along));
  auto camera = platform::engine::SceneObject::Create("VireCamera");
  ResourceManager::m_VireCamera = camera;
  float step = kStepMetres;
  for (auto _ : state) {
    along += step;
    if (along > middle + kWalkMetres || along < middle) step = -step;  // and back
    const Vector3 cur(along, 1.5f, Winding(along));
    camera->transform().SetPosition(cur);
    manager->FollowStep(true, cur);
    if (!manager->check_updating) {
      state.SkipWithError("the walker left the route or arrived");
      break;
    }
  }
  state.counters["points"] = static_cast<double>(points);
  NavigationManager::m_IsNavigating = false;
}
BENCHMARK(BM_FollowingStep)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

VESSA_BENCH_BUDGET("one following step on a 100-point route, against 1 % of a 33 ms frame",
                   "BM_FollowingStep/100", 0.033, 0.01);
VESSA_BENCH_BUDGET("one following step on a 10,000-point route, against 1 % of a 33 ms frame",
                   "BM_FollowingStep/10000", 0.033, 0.01);
VESSA_BENCH_RATIO("one following step: a 10,000-point route against a 100-point one",
                  "BM_FollowingStep/10000", "BM_FollowingStep/100", 1.25);

// The sample site's real-world meshes, each world at its place from the first world's origin (metres).
struct SiteMeshes {
  std::vector<std::shared_ptr<platform::render::Mesh>> meshes;
  std::vector<Vector3> offsets;
  Vector3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
};

const SiteMeshes& Site(platform::engine::Engine&) {
  static SiteMeshes site = [] {
    SiteMeshes s;
    const std::filesystem::path bundles = std::filesystem::path(VESSA_BINARY_DIR) / "site/bundles";
    const struct {
      const char* file;
      Vector3 offset;
    } worlds[] = {{"gate-court_realworld.bundle", {0, 0, 0}},
                  {"hall-garden_realworld.bundle", {-30, 0, -40}}};
    for (const auto& world : worlds) {
      auto bundle = platform::io::ContentBundle::LoadFromFile(bundles / world.file);
      if (!bundle) continue;
      for (const auto& name : bundle->AssetNames(platform::io::BundleAssetType::Mesh)) {
        auto mesh = bundle->LoadAsset<platform::render::Mesh>(name);
        if (!mesh || mesh->vertices().empty()) continue;
        for (const Vector3& v : mesh->vertices()) {
          const Vector3 p = v + world.offset;
          s.min = Vector3::Min(s.min, p);
          s.max = Vector3::Max(s.max, p);
        }
        s.meshes.push_back(mesh);
        s.offsets.push_back(world.offset);
      }
    }
    return s;
  }();
  return site;
}

// The rays of one route change: 59 legs, each grounding its two points, from a route crossing the site.
std::vector<Vector3> RouteChangeOrigins(const SiteMeshes& s) {
  std::vector<Vector3> points;
  for (int i = 0; i < 60; ++i) {
    const float f = static_cast<float>(i) / 59.0f;
    points.emplace_back(s.min.x + 2 + (s.max.x - s.min.x - 4) * f, s.min.y + 2.5f,
                        s.min.z + 2 + (s.max.z - s.min.z - 4) * (0.5f + 0.4f * std::sin(f * 6.0f)));
  }
  std::vector<Vector3> origins;
  for (int k = 0; k + 1 < 60; ++k) {
    origins.push_back(points[k]);
    origins.push_back(points[k + 1]);
  }
  return origins;  // 118 rays
}

double& OursPerChange() {
  static double seconds = 0;
  return seconds;
}

void BM_GroundRaysOfARouteChange_SampleSite(benchmark::State& state) {
  platform::engine::Engine engine;
  const SiteMeshes& s = Site(engine);
  if (s.meshes.empty()) {
    state.SkipWithError("the sample site's bundles are not built (target vessa_site_data)");
    return;
  }
  for (std::size_t i = 0; i < s.meshes.size(); ++i) {
    auto object = platform::engine::SceneObject::Create("realworld");
    object->SetLayer(10);
    object->transform().SetPosition(s.offsets[i]);
    object->AddComponent<platform::physics::MeshCollider>().SetSharedMesh(s.meshes[i]);
  }
  platform::physics::Physics::WaitForShapeBuilds();  // builds the triangle trees outside the timing
  const auto origins = RouteChangeOrigins(s);
  std::size_t hits = 0;
  const auto start = std::chrono::steady_clock::now();
  platform::physics::RaycastHit hit;  // one for all the rays, as the navigation's grounding keeps it
  for (auto _ : state) {
    for (const Vector3& o : origins) {
      hits += platform::physics::Physics::Raycast(
          o, Vector3::down(), hit, NavigationManager::kGroundRayLength, NavigationManager::kGroundMask);
      benchmark::DoNotOptimize(hit);
    }
  }
  OursPerChange() = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["rays"] = static_cast<double>(origins.size());
  state.counters["hit_rate"] =
      static_cast<double>(hits) / static_cast<double>(state.iterations() * origins.size());
}
BENCHMARK(BM_GroundRaysOfARouteChange_SampleSite)->Unit(benchmark::kMicrosecond);

void BM_GroundRaysOfARouteChange_EmbreeReference(benchmark::State& state) {
#ifdef VESSA_HAVE_EMBREE
  platform::engine::Engine engine;
  const SiteMeshes& s = Site(engine);
  if (s.meshes.empty()) {
    state.SkipWithError("the sample site's bundles are not built (target vessa_site_data)");
    return;
  }
  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene scene = rtcNewScene(device);
  for (std::size_t m = 0; m < s.meshes.size(); ++m) {
    const auto& mesh = *s.meshes[m];
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), mesh.vertices().size()));
    for (std::size_t v = 0; v < mesh.vertices().size(); ++v) {
      const Vector3 p = mesh.vertices()[v] + s.offsets[m];
      vb[3 * v] = p.x;
      vb[3 * v + 1] = p.y;
      vb[3 * v + 2] = p.z;
    }
    const std::vector<int> tris = mesh.triangles();
    auto* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), tris.size() / 3));
    for (std::size_t t = 0; t < tris.size(); ++t)
      ib[t] = static_cast<unsigned>(tris[t]);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
  }
  rtcCommitScene(scene);
  const auto origins = RouteChangeOrigins(s);
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  std::size_t hits = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const Vector3& o : origins) {
      RTCRayHit rh{};
      rh.ray.org_x = o.x;
      rh.ray.org_y = o.y;
      rh.ray.org_z = o.z;
      rh.ray.dir_y = -1.0f;
      rh.ray.tnear = 0.0f;
      rh.ray.tfar = NavigationManager::kGroundRayLength;
      rh.ray.mask = 0xFFFFFFFFu;
      rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
      rtcIntersect1(scene, &context, &rh);
      hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
      benchmark::DoNotOptimize(rh);
    }
  }
  const double reference = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
  state.counters["hit_rate"] =
      static_cast<double>(hits) / static_cast<double>(state.iterations() * origins.size());
  if (OursPerChange() > 0) state.counters["ratio"] = OursPerChange() / reference;
  rtcReleaseScene(scene);
  rtcReleaseDevice(device);
#else
  state.SkipWithError("Embree (vessa::embree, libembree-dev) is not available: no reference for the ratio");
#endif
}
BENCHMARK(BM_GroundRaysOfARouteChange_EmbreeReference)->Unit(benchmark::kMicrosecond);

VESSA_BENCH_RATIO("the grounding rays of a route change on the sample site's meshes against Embree",
                  "BM_GroundRaysOfARouteChange_SampleSite", "BM_GroundRaysOfARouteChange_EmbreeReference",
                  1.5);

}  // namespace
