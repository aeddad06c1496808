// Triangle mesh asset: vertex positions, triangle index lists (one per sub-mesh), texture coordinates,
// normals, colours and bounds, in the mesh's local space (metres). Shared by mesh filters, renderers and
// colliders (std::shared_ptr). Like the engine's meshes, assigning vertices or triangles recalculates the
// bounds; normals are recalculated only on request. Main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

namespace platform::render {

class Mesh {
 public:
  using Vector2 = platform::engine::Vector2;
  using Vector3 = platform::engine::Vector3;
  using Vector4 = platform::engine::Vector4;
  using Bounds = platform::engine::Bounds;
  using Color = platform::engine::Color;

  Mesh() = default;
  explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  // Replaces the positions. Triangles that now point past the end are dropped (with the other per-vertex
  // arrays of another length) as the engine does when a mesh shrinks.
  void SetVertices(std::vector<Vector3> vertices);
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Triangles of all sub-meshes, concatenated.
  std::vector<int> triangles() const;
  const std::vector<int>& GetTriangles(int submesh) const;
  // Sets the triangles of a sub-mesh (0 grows the sub-mesh count as needed). Refused (false, mesh unchanged)
  // when the count is not a multiple of 3 or an index is outside the vertices.
  bool SetTriangles(std::vector<int> triangles, int submesh = 0);
  int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
  void SetSubMeshCount(int count);

  const std::vector<Vector2>& uv() const { return uv_; }
  void SetUVs(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    Touch();
  }
  const std::vector<Vector3>& normals() const { return normals_; }
  void SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    Touch();
  }
  const std::vector<Vector4>& tangents() const { return tangents_; }
  void SetTangents(std::vector<Vector4> tangents) {
    tangents_ = std::move(tangents);
    Touch();
  }
  const std::vector<Color>& colors() const { return colors_; }
  void SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    Touch();
  }

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
  // Bounds = the box around all vertices (zero box for none).
  void RecalculateBounds();
  // Per-vertex normals: the normalised sum of the (area-weighted) normals of the triangles using the vertex,
  // with the engine's winding (clockwise seen from the front, left-handed frame). Vertices in no triangle get
  // zero normals.
  void RecalculateNormals();

  // Removes all vertex data and triangles.
  void Clear();
  // Marks the mesh as uploaded (recorded); meshes stay readable.
  void UploadMeshData(bool markNoLongerReadable) {
    if (markNoLongerReadable) readable_ = false;
  }
  bool isReadable() const { return readable_; }
  // Grows whenever positions, triangles or vertex attributes change (colliders rebuild on a new version).
  std::uint64_t version() const { return version_; }
  // Grows whenever any mesh's version does: while it stands, no mesh has changed (the physics world skips
  // checking each collider's mesh before a ray cast). Any thread.
  static std::uint64_t edits() { return edits_.load(std::memory_order_relaxed); }

 private:
  void Touch() {
    ++version_;
    edits_.fetch_add(1, std::memory_order_relaxed);
  }
  // Process-wide: grows only: a reader compares it with what it saw last, so putting it back would hide a
  // change.
  static inline std::atomic<std::uint64_t> edits_{0};

  std::vector<Vector3> vertices_;
  std::vector<std::vector<int>> submeshes_{std::vector<int>{}};
  std::vector<Vector2> uv_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  std::vector<Color> colors_;
  Bounds bounds_;
  bool readable_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace platform::render
