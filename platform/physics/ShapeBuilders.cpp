#include "platform/physics/ShapeBuilders.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <atomic>
#include <map>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/JobHandle.h"
#include "platform/engine/WorkerPool.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform::physics {
namespace {

// Compound that owns its one child.
struct OwningCompound : btCompoundShape {
  std::unique_ptr<btCollisionShape> child;
  OwningCompound() : btCompoundShape(false, 1) {}
};

// The triangle structure of one mesh version: copies of the positions and indices Bullet and Embree point
// into, the Bullet tree and the Embree structure. Immutable once built (any thread may have built it).
struct MeshData {
  std::vector<btScalar> positions;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
  std::unique_ptr<EmbreeMesh> rays;
};

// A scaled view of a shared triangle structure, keeping it alive.
struct ScaledMesh : btScaledBvhTriangleMeshShape {
  std::shared_ptr<MeshData> data;
  ScaledMesh(std::shared_ptr<MeshData> d, const btVector3& scale)
      : btScaledBvhTriangleMeshShape(d->bvh.get(), scale), data(std::move(d)) {}
};

struct CacheEntry {
  std::weak_ptr<const platform::render::Mesh> mesh;
  std::uint64_t version;
  std::weak_ptr<MeshData> data;
};

// Process-wide: built shapes kept by mesh and version; an entry whose mesh is gone or changed is built again.
std::map<const platform::render::Mesh*, CacheEntry>& Cache() {
  static std::map<const platform::render::Mesh*, CacheEntry> cache;
  return cache;
}

// A build on a worker: the worker fills `data` and then sets `ready`; the main thread reads `data` only
// after seeing `ready`, and takes it only once it is handed over at a frame's start. A job that ends
// without it (cancelled by its engine's shutdown) is started again.
struct PendingBuild {
  std::weak_ptr<const platform::render::Mesh> mesh;
  std::uint64_t version = 0;
  platform::engine::JobHandle job;
  std::shared_ptr<MeshData> data;
  std::atomic<bool> ready{false};
  bool handedOver = false;  // main thread
};

// Process-wide: builds on workers, each handed over once or started again after its engine ends.
std::map<const platform::render::Mesh*, std::shared_ptr<PendingBuild>>& Pending() {
  static std::map<const platform::render::Mesh*, std::shared_ptr<PendingBuild>> pending;
  return pending;
}

// The copies the structures are built from, made on the main thread (the mesh may change after).
std::shared_ptr<MeshData> CopyOf(const platform::render::Mesh& mesh) {
  std::vector<int> indices = mesh.triangles();
  if (indices.size() < 3 || mesh.vertexCount() == 0) return nullptr;
  auto data = std::make_shared<MeshData>();
  data->indices = std::move(indices);
  data->positions.reserve(static_cast<std::size_t>(mesh.vertexCount()) * 3);
  for (const auto& v : mesh.vertices())
    data->positions.insert(data->positions.end(), {v.x, v.y, v.z});
  return data;
}

// Builds the structures over the copies: the slow part, on whichever thread.
void BuildStructures(MeshData& data) {
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(data.indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data.indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(data.positions.size() / 3);
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(data.positions.data());
  part.m_vertexStride = 3 * sizeof(btScalar);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  data.array = std::make_unique<btTriangleIndexVertexArray>();
  data.array->addIndexedMesh(part, PHY_INTEGER);
  data.bvh = std::make_unique<btBvhTriangleMeshShape>(data.array.get(), true, true);
  data.rays = std::make_unique<EmbreeMesh>(data.positions, data.indices);
}

std::shared_ptr<btCollisionShape> Scaled(std::shared_ptr<MeshData> data, const btVector3& scale) {
  return std::shared_ptr<btCollisionShape>(new ScaledMesh(std::move(data), scale));
}

// A finished build of `mesh`'s current version, taken into the cache; none while it is still building or
// when there is none (a build that ended without a result is forgotten, so the caller starts it again).
std::shared_ptr<MeshData> TakeFinished(const std::shared_ptr<platform::render::Mesh>& mesh) {
  auto& pending = Pending();
  const auto it = pending.find(mesh.get());
  if (it == pending.end()) return nullptr;
  PendingBuild& build = *it->second;
  if (build.mesh.expired() || build.version != mesh->version()) {
    pending.erase(it);  // a build of an edited (or another, same-address) mesh: its result is of no use
    return nullptr;
  }
  if (!build.ready.load(std::memory_order_acquire)) {
    if (build.job.IsCompleted()) pending.erase(it);
    return nullptr;
  }
  if (!build.handedOver) return nullptr;  // ended during this frame: taken at the next one's start
  std::shared_ptr<MeshData> data = std::move(build.data);
  pending.erase(it);
  if (data) Cache()[mesh.get()] = {mesh, mesh->version(), data};
  return data;
}

}  // namespace

std::shared_ptr<const EmbreeMesh> RayMeshOf(const btCollisionShape* shape, btVector3& scale) {
  const auto* mesh = dynamic_cast<const ScaledMesh*>(shape);
  if (!mesh || !mesh->data->rays || !mesh->data->rays->valid()) return nullptr;
  scale = mesh->getLocalScaling();
  return std::shared_ptr<const EmbreeMesh>(mesh->data, mesh->data->rays.get());
}

std::shared_ptr<btCollisionShape> OffsetShape(std::unique_ptr<btConvexInternalShape> shape,
                                              const btVector3& offset) {
  if (offset.fuzzyZero()) return std::shared_ptr<btCollisionShape>(shape.release());
  auto compound = std::shared_ptr<OwningCompound>(new OwningCompound());
  btTransform local = btTransform::getIdentity();
  local.setOrigin(offset);
  compound->addChildShape(local, shape.get());
  compound->child = std::move(shape);
  return compound;
}

bool MeshShapeBuilding(const platform::render::Mesh* mesh) {
  const auto it = Pending().find(mesh);
  if (it == Pending().end()) return false;
  const PendingBuild& build = *it->second;
  // Running, or done and waiting for its handover (a job that ended without a result is no build).
  return build.version == mesh->version() && !build.mesh.expired() &&
         (build.ready.load(std::memory_order_acquire) || !build.job.IsCompleted());
}

void TakeFinishedMeshShapeBuilds() {
  bool any = false;
  for (const auto& [mesh, build] : Pending()) {
    if (build->handedOver) continue;
    // Ended unbuilt (its engine's workers shut down): the world looks again and starts it anew.
    if (build->ready.load(std::memory_order_acquire) || build->job.IsCompleted()) {
      build->handedOver = true;
      any = true;
    }
  }
  if (any) PhysicsWorld::Instance().MarkChanged();
}

void FinishMeshShapeBuilds() {
  if (Pending().empty()) return;
  for (const auto& [mesh, build] : Pending())
    build->job.Complete();
  TakeFinishedMeshShapeBuilds();
}

std::shared_ptr<btCollisionShape> MeshShape(const std::shared_ptr<platform::render::Mesh>& mesh,
                                            const btVector3& scale) {
  if (!mesh) return nullptr;
  auto& cache = Cache();
  std::erase_if(cache, [](const auto& e) { return e.second.mesh.expired() || e.second.data.expired(); });
  const auto cached = [&]() -> std::shared_ptr<MeshData> {
    const auto it = cache.find(mesh.get());
    if (it == cache.end() || it->second.version != mesh->version() || it->second.mesh.expired())
      return nullptr;
    return it->second.data.lock();
  };
  if (auto data = cached()) return Scaled(std::move(data), scale);
  if (auto data = TakeFinished(mesh)) return Scaled(std::move(data), scale);
  if (MeshShapeBuilding(mesh.get())) return nullptr;

  std::shared_ptr<MeshData> data = CopyOf(*mesh);
  if (!data) return nullptr;
  platform::engine::Engine* engine = platform::engine::Engine::CurrentOrNull();
  if (engine && data->indices.size() / 3 >= kMeshBuildOffMainThreadTriangles) {
    auto build = std::make_shared<PendingBuild>();
    build->mesh = mesh;
    build->version = mesh->version();
    build->job = engine->workers().Schedule([build = std::weak_ptr<PendingBuild>(build), data] {
      BuildStructures(*data);
      if (auto b = build.lock()) {
        b->data = data;
        b->ready.store(true, std::memory_order_release);
      }
    });
    Pending()[mesh.get()] = std::move(build);
    return nullptr;
  }
  BuildStructures(*data);
  cache[mesh.get()] = {mesh, mesh->version(), data};
  return Scaled(std::move(data), scale);
}

}  // namespace platform::physics
