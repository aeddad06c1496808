/*
 * Keeps triangle lists and bounds in step with the vertices, and raises the version on changes to
 * the geometry. Vertices must be set before triangles, because SetTriangles checks its indices
 * against them.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

namespace platform::render {

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  const int count = vertexCount();
  for (auto& tris : submeshes_) {
    std::vector<int> kept;
    kept.reserve(tris.size());
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      // Only the upper end needs checking, since SetTriangles refuses negative indices. Going from
      // 4 vertices to 3 keeps (0, 1, 2) and drops (0, 2, 3).
      if (tris[i] < count && tris[i + 1] < count && tris[i + 2] < count) {
        kept.insert(kept.end(), {tris[i], tris[i + 1], tris[i + 2]});
      }
    }
    tris = std::move(kept);
  }
  Touch();
  RecalculateBounds();
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (const auto& tris : submeshes_)
    all.insert(all.end(), tris.begin(), tris.end());
  return all;
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
  // Outlives the call, so a bad index can still return a reference.
  static const std::vector<int> kNone;
  if (submesh < 0 || submesh >= subMeshCount()) return kNone;
  return submeshes_[static_cast<std::size_t>(submesh)];
}

bool Mesh::SetTriangles(std::vector<int> triangles, int submesh) {
  if (submesh < 0 || triangles.size() % 3 != 0) return false;
  const int count = vertexCount();
  if (std::any_of(triangles.begin(), triangles.end(), [count](int i) { return i < 0 || i >= count; })) {
    return false;
  }
  // Setting sub-mesh 2 on a mesh with one also creates an empty sub-mesh 1.
  if (submesh >= subMeshCount()) submeshes_.resize(static_cast<std::size_t>(submesh) + 1);
  submeshes_[static_cast<std::size_t>(submesh)] = std::move(triangles);
  Touch();
  RecalculateBounds();
  return true;
}

void Mesh::SetSubMeshCount(int count) {
  // At least one sub-mesh remains; shrinking discards the triangles of those cut off.
  submeshes_.resize(static_cast<std::size_t>(std::max(count, 1)));
  Touch();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starts from a real vertex, as starting from zero would pull the origin into every box.
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const Vector3& v : vertices_) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> sums(vertices_.size());
  for (const auto& tris : submeshes_) {
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      // Indices are used unchecked: SetVertices and SetTriangles keep them inside the vertices.
      const Vector3& a = vertices_[static_cast<std::size_t>(tris[i])];
      const Vector3& b = vertices_[static_cast<std::size_t>(tris[i + 1])];
      const Vector3& c = vertices_[static_cast<std::size_t>(tris[i + 2])];
      // Clockwise winding faces the viewer in a left-handed frame: (b - a) x (c - a) points at the front.
      const Vector3 n = Vector3::Cross(b - a, c - a);
      // The cross product is left unnormalised: its length is twice the triangle's area, which
      // gives larger triangles more weight.
      for (int k = 0; k < 3; ++k)
        sums[static_cast<std::size_t>(tris[i + k])] += n;
    }
  }
  for (Vector3& n : sums)
    n = n.normalized();
  normals_ = std::move(sums);
  Touch();
}

void Mesh::Clear() {
  vertices_.clear();
  // Leaves one empty sub-mesh, as in a new mesh.
  submeshes_.assign(1, {});
  uv_.clear();
  normals_.clear();
  tangents_.clear();
  colors_.clear();
  bounds_ = Bounds();
  Touch();
}

}  // namespace platform::render
