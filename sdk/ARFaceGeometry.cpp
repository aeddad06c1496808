// ARFaceGeometry implementation: the mesh getters through ARFaceGeometryAdapter.
#include "sdk/ARFaceGeometry.h"

#include <exception>

#include "sdk/ARDebug.h"
#include "sdk/ARFaceGeometryAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

// Owns one native face geometry and answers mesh queries by locking the weak session and passing
// the handle to a temporary adapter. Once that session is gone the getters answer empty or zero,
// but the strong NativeSession reference taken here lasts until the geometry has been released.
ARFaceGeometry::ARFaceGeometry(VxArFaceGeometry* faceGeometryHandle,
                               std::weak_ptr<OrvaneARInternal::NDKSession> session)
    : m_faceGeometryHandle(faceGeometryHandle), m_session(std::move(session)) {
  // If the session is already gone, m_native stays null; the destructor still releases the handle.
  if (auto live = m_session.lock()) m_native = live->Native();
}

ARFaceGeometry::~ARFaceGeometry() {
  if (m_faceGeometryHandle == nullptr) return;
  // Destructors are noexcept by default, so an exception leaving this one would end the program.
  // Logging can throw too, hence the inner catch. Members are destroyed after this body, which
  // keeps m_native held during the release.
  try {
    OrvaneARInternal::ARFaceGeometryAdapter::Release(m_faceGeometryHandle);
  } catch (const std::exception& e) {
    try {
      ARDebug::LogError("ARFaceGeometry release failed: {0}", e.what());
    } catch (...) {
    }
  }
}

std::vector<platform::engine::Vector3> ARFaceGeometry::Vertices() const {
  // The local shared pointer keeps the session alive for the call, since the adapter stores only a
  // reference.
  auto session = m_session.lock();
  if (!session) return {};
  return OrvaneARInternal::ARFaceGeometryAdapter(*session).GetVertices(m_faceGeometryHandle);
}

std::vector<platform::engine::Vector2> ARFaceGeometry::TextureCoordinates() const {
  auto session = m_session.lock();
  if (!session) return {};
  return OrvaneARInternal::ARFaceGeometryAdapter(*session).GetTexCoord(m_faceGeometryHandle);
}

int32_t ARFaceGeometry::TriangleCount() const {
  auto session = m_session.lock();
  if (!session) return 0;
  return OrvaneARInternal::ARFaceGeometryAdapter(*session).GetTriangleCount(m_faceGeometryHandle);
}

std::vector<int32_t> ARFaceGeometry::TriangleIndices() const {
  auto session = m_session.lock();
  if (!session) return {};
  return OrvaneARInternal::ARFaceGeometryAdapter(*session).GetTriangleIndices(m_faceGeometryHandle);
}

std::vector<ARFaceGeometry::Label> ARFaceGeometry::TriangleLabel() const {
  auto session = m_session.lock();
  if (!session) return {};
  return OrvaneARInternal::ARFaceGeometryAdapter(*session).GetTriangleLabels(m_faceGeometryHandle);
}

}  // namespace OrvaneARSDK
