// ARSceneMeshAdapter: reads the engine's scene meshes into the system frame: vertices mirrored in z and each
// triangle's winding reversed (so front faces stay front faces), normals as the engine gives them. Main
// thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARSceneMeshAdapter {
 public:
  explicit ARSceneMeshAdapter(NDKSession& session) : m_ndkSession(session) {}

  // Vertex i = (f[3i], f[3i+1], -f[3i+2]); empty when the engine's size is out of range.
  std::vector<platform::engine::Vector3> GetVertices(const VxArSceneMesh* mesh);
  // Normal i = (f[3i], f[3i+1], f[3i+2]) (not mirrored).
  std::vector<platform::engine::Vector3> GetVertexNormals(const VxArSceneMesh* mesh);
  // Each whole triangle (a, b, c) as (c, b, a); indices of an incomplete last triangle are dropped.
  std::vector<int32_t> GetTriangleIndex(const VxArSceneMesh* mesh);
  void Release(VxArSceneMesh* mesh);

 private:
  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
