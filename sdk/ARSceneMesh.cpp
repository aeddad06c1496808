// ARSceneMesh implementation: the scene mesh of one frame in the system frame (metres).
#include "sdk/ARSceneMesh.h"

#include <exception>

#include "sdk/ARDebug.h"
#include "sdk/ARSceneMeshAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

ARSceneMesh::~ARSceneMesh() {
  // The release goes through the session's adapter, so there is nothing to call when either the
  // handle or the session is absent.
  if (m_sceneMeshHandle == nullptr || !m_session) return;
  // Keeps an exception from leaving the destructor, which would terminate the process.
  try {
    m_session->SceneMeshAdapter().Release(m_sceneMeshHandle);
  } catch (const std::exception& e) {
    ARDebug::LogError("ARSceneMesh: releasing the scene mesh failed: {0}", e.what());
  }
}

std::vector<platform::engine::Vector3> ARSceneMesh::Vertices() const {
  // Without a session the result is an empty list, not an error; the two getters below follow the
  // same rule. The returned vector belongs to the caller and stays valid after this object is
  // gone.
  return m_session ? m_session->SceneMeshAdapter().GetVertices(m_sceneMeshHandle)
                   : std::vector<platform::engine::Vector3>{};
}

std::vector<platform::engine::Vector3> ARSceneMesh::VertexNormals() const {
  return m_session ? m_session->SceneMeshAdapter().GetVertexNormals(m_sceneMeshHandle)
                   : std::vector<platform::engine::Vector3>{};
}

std::vector<int32_t> ARSceneMesh::TriangleIndices() const {
  return m_session ? m_session->SceneMeshAdapter().GetTriangleIndex(m_sceneMeshHandle)
                   : std::vector<int32_t>{};
}

}  // namespace OrvaneARSDK
