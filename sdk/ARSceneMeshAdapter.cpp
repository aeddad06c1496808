// ARSceneMeshAdapter implementation: reads the engine's scene meshes into the system frame: vertices mirrored
// in z and each triangle's winding reversed (so front faces stay front faces), normals as the engine gives
// them.
#include "sdk/ARSceneMeshAdapter.h"

#include <limits>

#include "platform/native/TrevaneBindings.h"
#include "sdk/MarshalingHelper.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARInternal {

using platform::engine::Vector3;
using platform::native::TrevaneBindings;

namespace {
// No int32_t can exceed this, so as the upper limit in the size checks below it leaves only the
// lower limit of 0 to matter.
constexpr int32_t kMaxSize = std::numeric_limits<int32_t>::max();

// Groups a flat float array into vectors by copying, so the result does not depend on the engine's
// memory. Null data gives an empty list, whatever the count says.
std::vector<Vector3> Triples(const float* data, int32_t floatCount, bool mirrorZ) {
  std::vector<Vector3> out;
  if (data == nullptr) return out;
  // Integer division drops an incomplete last triple: 10 floats give 3 vectors and the tenth is
  // not read.
  const int32_t n = floatCount / 3;
  out.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const float x = MarshalingHelper::GetValueOfUnmanagedArrayElement<float>(data, 3 * i);
    const float y = MarshalingHelper::GetValueOfUnmanagedArrayElement<float>(data, 3 * i + 1);
    const float z = MarshalingHelper::GetValueOfUnmanagedArrayElement<float>(data, 3 * i + 2);
    out.emplace_back(x, y, mirrorZ ? -z : z);
  }
  return out;
}
}  // namespace

std::vector<Vector3> ARSceneMeshAdapter::GetVertices(const VxArSceneMesh* mesh) {
  const auto& api = TrevaneBindings::Get();
  int32_t n = 0;
  api.VxArSceneMesh_getVerticesSize(m_ndkSession.SessionHandle(), mesh, &n);
  // The size is checked before the data is acquired, because it later sets the reserve and the
  // loop bound; a negative one ends here with an empty list.
  if (!ValueLegalityChecker::CheckInt("GetVertices", n, 0, kMaxSize)) return {};
  const float* data = nullptr;
  api.VxArSceneMesh_acquireVertices(m_ndkSession.SessionHandle(), mesh, &data);
  return Triples(data, n, true);
}

std::vector<Vector3> ARSceneMeshAdapter::GetVertexNormals(const VxArSceneMesh* mesh) {
  const auto& api = TrevaneBindings::Get();
  int32_t n = 0;
  // The normals are sized by the vertex float count, not by a count of their own. Normal i
  // therefore belongs to vertex i of GetVertices, as long as both reads see the same mesh.
  api.VxArSceneMesh_getVerticesSize(m_ndkSession.SessionHandle(), mesh, &n);
  if (!ValueLegalityChecker::CheckInt("GetVertices", n, 0, kMaxSize)) return {};
  const float* data = nullptr;
  api.VxArSceneMesh_acquireVertexNormals(m_ndkSession.SessionHandle(), mesh, &data);
  return Triples(data, n, false);
}

std::vector<int32_t> ARSceneMeshAdapter::GetTriangleIndex(const VxArSceneMesh* mesh) {
  const auto& api = TrevaneBindings::Get();
  int32_t n = 0;
  api.VxArSceneMesh_getTriangleIndicesSize(m_ndkSession.SessionHandle(), mesh, &n);
  if (!ValueLegalityChecker::CheckInt("GetTriangleIndex", n, 0, kMaxSize)) return {};
  const int32_t* data = nullptr;
  api.VxArSceneMesh_acquireTriangleIndices(m_ndkSession.SessionHandle(), mesh, &data);
  std::vector<int32_t> out;
  if (data == nullptr) return out;
  // Rounds down to a multiple of three: n = 8 gives 8 - 2 = 6, so two triangles are kept and the
  // last two indices are ignored.
  const int32_t whole = n - n % 3;
  out.reserve(static_cast<size_t>(whole));
  for (int32_t i = 0; i < whole; i += 3) {
    // Mirroring one axis flips the turning sense of every triangle, and swapping the first and
    // last index flips it back. Indices 4, 5, 6 come out as 6, 5, 4; the values themselves are
    // unchanged and still point into the GetVertices list.
    out.push_back(MarshalingHelper::GetValueOfUnmanagedArrayElement<int32_t>(data, i + 2));
    out.push_back(MarshalingHelper::GetValueOfUnmanagedArrayElement<int32_t>(data, i + 1));
    out.push_back(MarshalingHelper::GetValueOfUnmanagedArrayElement<int32_t>(data, i));
  }
  return out;
}

// The release takes only the mesh, with no session handle. Lists returned earlier are copies and
// outlive it.
void ARSceneMeshAdapter::Release(VxArSceneMesh* mesh) {
  TrevaneBindings::Get().VxArSceneMesh_release(mesh);
}

}  // namespace OrvaneARInternal
