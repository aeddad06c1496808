// ARFaceGeometryAdapter implementation.
#include "sdk/ARFaceGeometryAdapter.h"

#include <climits>

#include "platform/native/TrevaneBindings.h"
#include "sdk/MarshalingHelper.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARInternal {

using OrvaneARSDK::ARFaceGeometry;
using platform::native::TrevaneBindings;

namespace {
// A size the engine answered, or -1 (logged) when it is negative.
int32_t CheckedSize(const char* name, int32_t size) {
  // With INT_MAX as the upper bound only negative sizes can fail. Zero passes, so an empty mesh is
  // not treated as an error.
  return ValueLegalityChecker::CheckInt(name, size, 0, INT_MAX) ? size : -1;
}
}  // namespace

// The size counts floats, not vertices. It is rounded down to whole triples before copying: 7
// floats become 7 / 3 * 3 = 6, which gives 2 vertices.
std::vector<platform::engine::Vector3> ARFaceGeometryAdapter::GetVertices(const VxArFaceGeometry* geometry) {
  const auto& api = TrevaneBindings::Get();
  // Starts at zero so that a call that writes nothing reads as an empty mesh.
  int32_t n = 0;
  api.VxArFaceGeometry_getVerticesSize(m_ndkSession.SessionHandle(), geometry, &n);
  if (CheckedSize("GetVertices", n) < 0) return {};
  const float* data = nullptr;
  api.VxArFaceGeometry_acquireVertices(m_ndkSession.SessionHandle(), geometry, &data);
  const std::vector<float> raw = MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(data, n / 3 * 3);
  std::vector<platform::engine::Vector3> vertices;
  vertices.reserve(raw.size() / 3);
  // The bound adds to i because raw.size() - 2 would wrap around for an empty vector. Negating z
  // turns (1, 2, 3) into (1, 2, -3); GetTriangleIndices must reverse the winding to match, so the
  // two change together.
  for (size_t i = 0; i + 2 < raw.size(); i += 3)
    vertices.emplace_back(raw[i], raw[i + 1], -raw[i + 2]);
  return vertices;
}

std::vector<platform::engine::Vector2> ARFaceGeometryAdapter::GetTexCoord(const VxArFaceGeometry* geometry) {
  const auto& api = TrevaneBindings::Get();
  int32_t n = 0;
  api.VxArFaceGeometry_getTexCoordSize(m_ndkSession.SessionHandle(), geometry, &n);
  if (CheckedSize("GetTexCoord", n) < 0) return {};
  const float* data = nullptr;
  api.VxArFaceGeometry_acquireTexCoord(m_ndkSession.SessionHandle(), geometry, &data);
  // Rounded down to whole (u, v) pairs, so 5 floats yield 2 coordinates and the last float is
  // ignored. The z mirror has no counterpart here: v is passed on unchanged.
  const std::vector<float> raw = MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(data, n / 2 * 2);
  std::vector<platform::engine::Vector2> uv;
  uv.reserve(raw.size() / 2);
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
    uv.emplace_back(raw[i], raw[i + 1]);
  return uv;
}

int32_t ARFaceGeometryAdapter::GetTriangleCount(const VxArFaceGeometry* geometry) {
  int32_t n = 0;
  TrevaneBindings::Get().VxArFaceGeometry_getTriangleCount(m_ndkSession.SessionHandle(), geometry, &n);
  // An illegal count becomes 0, so callers do not see the -1 that CheckedSize uses internally.
  return CheckedSize("GetTriangleCount", n) < 0 ? 0 : n;
}

std::vector<int32_t> ARFaceGeometryAdapter::GetTriangleIndices(const VxArFaceGeometry* geometry) {
  const auto& api = TrevaneBindings::Get();
  int32_t n = 0;
  api.VxArFaceGeometry_getTriangleIndicesSize(m_ndkSession.SessionHandle(), geometry, &n);
  if (CheckedSize("GetTriangleIndex", n) < 0) return {};
  const int32_t* data = nullptr;
  api.VxArFaceGeometry_acquireTriangleIndices(m_ndkSession.SessionHandle(), geometry, &data);
  // Whole triangles only: a remainder the engine should never give would break the winding of the rest.
  std::vector<int32_t> indices = MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(data, n / 3 * 3);
  // Mirroring z flips the side a triangle faces, and swapping its first and third index flips it
  // back: {0, 1, 2, 2, 1, 3} becomes {2, 1, 0, 3, 1, 2}. The middle index stays in place.
  for (size_t i = 0; i + 2 < indices.size(); i += 3)
    std::swap(indices[i], indices[i + 2]);
  return indices;
}

// An illegal label is replaced rather than dropped, which keeps each label at the index of its
// triangle: {8, 12, 1} reads as Label_Nose, Label_Non_Face, Label_Lower_Lip.
std::vector<ARFaceGeometry::Label> ARFaceGeometryAdapter::GetTriangleLabels(
    const VxArFaceGeometry* geometry) {
  const auto& api = TrevaneBindings::Get();
  int32_t n = 0;
  api.VxArFaceGeometry_getTriangleLabelsSize(m_ndkSession.SessionHandle(), geometry, &n);
  if (CheckedSize("GetTriangleLabels: count", n) < 0) return {};
  const int32_t* data = nullptr;
  api.VxArFaceGeometry_acquireTriangleLabels(m_ndkSession.SessionHandle(), geometry, &data);
  std::vector<ARFaceGeometry::Label> labels;
  for (int32_t value : MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(data, n))
    labels.push_back(
        ValueLegalityChecker::CheckInt("GetTriangleLabels: value", value,
                                       static_cast<int32_t>(ARFaceGeometry::Label::Label_Non_Face),
                                       static_cast<int32_t>(ARFaceGeometry::Label::Label_Nose))
            ? static_cast<ARFaceGeometry::Label>(value)
            : ARFaceGeometry::Label::Label_Non_Face);
  return labels;
}

// Needs no session handle, so ARFaceGeometry can call it from its destructor after the NDKSession
// is gone.
void ARFaceGeometryAdapter::Release(VxArFaceGeometry* geometry) {
  TrevaneBindings::Get().VxArFaceGeometry_release(geometry);
}

}  // namespace OrvaneARInternal
