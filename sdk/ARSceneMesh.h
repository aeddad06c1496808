// ARSceneMesh: the scene mesh of one frame in the system frame (metres). Each getter reads the engine again.
// Owns the engine's mesh and gives it back when the object goes. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARSceneMesh {
 public:
  ARSceneMesh(VxArSceneMesh* sceneMeshHandle, std::shared_ptr<OrvaneARInternal::NDKSession> session)
      : m_sceneMeshHandle(sceneMeshHandle), m_session(std::move(session)) {}
  // Releases the engine mesh; an error in the release is logged.
  ~ARSceneMesh();
  ARSceneMesh(const ARSceneMesh&) = delete;
  ARSceneMesh& operator=(const ARSceneMesh&) = delete;

  std::vector<platform::engine::Vector3> Vertices() const;
  std::vector<platform::engine::Vector3> VertexNormals() const;
  // Three indices a triangle, wound for the system frame.
  std::vector<int32_t> TriangleIndices() const;

 private:
  VxArSceneMesh* m_sceneMeshHandle;
  std::shared_ptr<OrvaneARInternal::NDKSession> m_session;
};

}  // namespace OrvaneARSDK
