// World selection and placement: one world check over 100 worlds whose content is made (the steady state
// of the once-a-second check: placing, hiding, no downloads), in cloud and in local mode; and the
// real-world set-up of a 1,000,000-triangle model (mesh colliders, layers, materials, the shadow copy)
// until the physics world holds its colliders, as one mesh and as 100 parts (CPU time: the main thread's).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "ui/AppStatics.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace {

using platform::engine::SceneObject;
using platform::engine::Vector3;

constexpr int kWorlds = 100;

// A made object entry (as after a copy), active, under `root`.
WorldControl::SceneObjectData MadeEntry(const std::string& asset, SceneObject* root) {
  WorldControl::SceneObjectData entry;
  entry.assetName = asset;
  entry.bundleUrl = "http://127.0.0.1:1/" + asset + ".bundle";
  auto object = SceneObject::Create(asset);
  if (root) object->transform().SetParent(&root->transform(), false);
  entry.obj = object;
  return entry;
}

// kWorlds worlds 100 m apart, each with its model and one digital pack made. In cloud mode they are all
// current and every box holds the point; in local mode only world 0's boxes hold it.
void MakeWorlds(bool cloud) {
  VireSwitch::switchData().cloudService = cloud ? 2 : 0;
  for (int i = 0; i < kWorlds; ++i) {
    auto world = std::make_shared<WorldControl::WorldInfo>();
    world->name = "world" + std::to_string(i);
    world->id = i;
    auto info = std::make_shared<WorldControl::RealworldInfo>();
    info->utm = "50";
    info->utmOffset = {500000.0 + 100.0 * i, 4400000.0};
    const bool holds = cloud || i == 0;
    info->gpsCoverBox = holds ? std::vector<WorldControl::coverBox>{{{2.1, 45.4}}, {{2.3, 45.7}}}
                              : std::vector<WorldControl::coverBox>{{{10, 10}}, {{11, 11}}};
    info->sceneobjectDataDic.Set("realworld", MadeEntry("realworld", ResourceManager::m_RealWorldRoot.get()));
    world->realworld_info = info;
    auto pack = std::make_shared<WorldControl::DigitalInfo>();
    pack->gpsCoverBox = info->gpsCoverBox;
    pack->sceneobjectDataDic.Set("digital", MadeEntry("digital", ResourceManager::m_VitualWorldRoot.get()));
    world->digital_info.push_back(pack);
    WorldControl::worldInfoList.Set(world->name, world);
    if (cloud) WorldControl::curWorldInfoList.push_back(world);
  }
}

void WorldCheck(benchmark::State& state, bool cloud) {
  platform::engine::Engine engine;
  AppStatics::ResetAll();
  SceneObject::Create("VireCamera");
  ResourceManager::Instance();
  WorldControl* world = WorldControl::Instance();
  MakeWorlds(cloud);
  world->AutoCheckWorldInfoList(2.2, 45.5, 2000);  // hides or shows once; later checks place
  for (auto _ : state) {
    world->AutoCheckWorldInfoList(2.2, 45.5, 2000);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWorlds);
  AppStatics::ResetAll();
}

void BM_WorldCheck100WorldsCloud(benchmark::State& state) {
  WorldCheck(state, true);
}
BENCHMARK(BM_WorldCheck100WorldsCloud)->Unit(benchmark::kMicrosecond);

void BM_WorldCheck100WorldsLocal(benchmark::State& state) {
  WorldCheck(state, false);
}
BENCHMARK(BM_WorldCheck100WorldsLocal)->Unit(benchmark::kMicrosecond);

// A grid of columns x rows quads (two triangles each), 1 m apart, facing up.
std::shared_ptr<platform::render::Mesh> Grid(int columns, int rows) {
  auto mesh = std::make_shared<platform::render::Mesh>("grid");
  std::vector<Vector3> vertices;
  vertices.reserve(static_cast<std::size_t>(columns + 1) * (rows + 1));
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c)
      vertices.emplace_back(static_cast<float>(c), 0.0f, static_cast<float>(r));
  std::vector<int> triangles;
  triangles.reserve(static_cast<std::size_t>(columns) * rows * 6);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int a = r * (columns + 1) + c;
      const int b = a + columns + 1;
      triangles.insert(triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateBounds();
  return mesh;
}

// parts x (columns x rows x 2) = 1,000,000 triangles.
void RealWorldSetUp(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  const int rows = 1000 / parts;
  const int columns = 500;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<platform::engine::Engine>();
    AppStatics::ResetAll();
    ResourceManager::Instance();
    ResourceManager::m_ArDepthMat = std::make_shared<platform::render::Material>("ARDepth");
    ResourceManager::m_ArShadowMat = std::make_shared<platform::render::Material>("ARShadow");
    WorldControl* control = WorldControl::Instance();
    WorldControl::WorldInfo world;
    world.name = "site";
    auto model = SceneObject::Create("realworld");
    for (int p = 0; p < parts; ++p) {
      auto part = SceneObject::Create("part" + std::to_string(p));
      part->transform().SetParent(&model->transform(), false);
      part->transform().SetLocalPosition(Vector3(0, 0, static_cast<float>(p * rows)));
      part->AddComponent<platform::render::MeshFilter>().SetSharedMesh(Grid(columns, rows));
      part->AddComponent<platform::render::MeshRenderer>().SetSharedMaterial(
          std::make_shared<platform::render::Material>("Standard"));
    }
    state.ResumeTiming();
    control->RealWorldSetUp(*model, world, true);
    // The colliders' triangle structures are built, on a worker for large meshes: the CPU time is the
    // main thread's, what a frame pays, and the wall time includes the worker's build.
    platform::physics::Physics::WaitForShapeBuilds();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(RealWorldSetUp)
    ->Name("BM_RealWorldSetUp1MTriangles")
    ->Arg(1)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
