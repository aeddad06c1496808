// ARFaceGeometryAdapter: the native face-geometry calls for one NDKSession (the session handle first), with
// the mirror into the left-handed frame and the range checks of the sizes and labels. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARFaceGeometry.h"

namespace OrvaneARInternal {

class NDKSession;

class ARFaceGeometryAdapter {
 public:
  explicit ARFaceGeometryAdapter(NDKSession& session) : m_ndkSession(session) {}

  std::vector<platform::engine::Vector3> GetVertices(const VxArFaceGeometry* geometry);
  std::vector<platform::engine::Vector2> GetTexCoord(const VxArFaceGeometry* geometry);
  int32_t GetTriangleCount(const VxArFaceGeometry* geometry);
  std::vector<int32_t> GetTriangleIndices(const VxArFaceGeometry* geometry);
  std::vector<OrvaneARSDK::ARFaceGeometry::Label> GetTriangleLabels(const VxArFaceGeometry* geometry);
  static void Release(VxArFaceGeometry* geometry);

 private:
  NDKSession& m_ndkSession;  // non-owning
};

}  // namespace OrvaneARInternal
