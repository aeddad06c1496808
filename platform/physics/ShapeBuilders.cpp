#include "platform/physics/ShapeBuilders.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <map>
#include <utility>
#include <vector>

namespace platform::physics {
namespace {

// Compound that owns its one child.
struct OwningCompound : btCompoundShape {
  std::unique_ptr<btCollisionShape> child;
  OwningCompound() : btCompoundShape(false, 1) {}
};

// The triangle structure of one mesh version: copies of the positions and indices Bullet points into.
struct MeshData {
  std::vector<btScalar> positions;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
  // Built on the first ray cast that needs it.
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

std::map<const platform::render::Mesh*, CacheEntry>& Cache() {
  static std::map<const platform::render::Mesh*, CacheEntry> cache;
  return cache;
}

std::shared_ptr<MeshData> Build(const platform::render::Mesh& mesh) {
  std::vector<int> indices = mesh.triangles();
  if (indices.size() < 3 || mesh.vertexCount() == 0) return nullptr;
  auto data = std::make_shared<MeshData>();
  data->indices = std::move(indices);
  data->positions.reserve(static_cast<std::size_t>(mesh.vertexCount()) * 3);
  for (const auto& v : mesh.vertices())
    data->positions.insert(data->positions.end(), {v.x, v.y, v.z});
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = mesh.vertexCount();
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(data->positions.data());
  part.m_vertexStride = 3 * sizeof(btScalar);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  data->array = std::make_unique<btTriangleIndexVertexArray>();
  data->array->addIndexedMesh(part, PHY_INTEGER);
  data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true, true);
  return data;
}

}  // namespace

const EmbreeMesh* RayMeshOf(const btCollisionShape* shape, btVector3& scale) {
  const auto* mesh = dynamic_cast<const ScaledMesh*>(shape);
  if (!mesh) return nullptr;
  MeshData& data = *mesh->data;
  if (!data.rays) data.rays = std::make_unique<EmbreeMesh>(data.positions, data.indices);
  if (!data.rays->valid()) return nullptr;
  scale = mesh->getLocalScaling();
  return data.rays.get();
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

std::shared_ptr<btCollisionShape> MeshShape(const std::shared_ptr<platform::render::Mesh>& mesh,
                                            const btVector3& scale) {
  if (!mesh) return nullptr;
  auto& cache = Cache();
  std::erase_if(cache, [](const auto& e) { return e.second.mesh.expired() || e.second.data.expired(); });
  std::shared_ptr<MeshData> data;
  const auto it = cache.find(mesh.get());
  if (it != cache.end() && it->second.version == mesh->version() && !it->second.mesh.expired()) {
    data = it->second.data.lock();
  }
  if (!data) {
    data = Build(*mesh);
    if (!data) return nullptr;
    cache[mesh.get()] = {mesh, mesh->version(), data};
  }
  return std::shared_ptr<btCollisionShape>(new ScaledMesh(std::move(data), scale));
}

}  // namespace platform::physics
