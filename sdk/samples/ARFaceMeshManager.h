// ARFaceMeshManager: shows the first tracked face's geometry (vertices, texture coordinates, triangles) with
// its object's mesh, the object placed at the face pose (its position's z negated, as the face pose keeps the
// engine's z); the mesh is emptied while that face is not tracking. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"
#include "sdk/ARFace.h"

namespace Common {

class ARFaceMeshManager : public platform::engine::Component {
 public:
  void Awake() override;
  void Update() override;

  const std::shared_ptr<platform::render::Mesh>& mesh() const { return m_mesh; }

 private:
  std::shared_ptr<platform::render::Mesh> m_mesh;
  std::vector<std::shared_ptr<OrvaneARSDK::ARFace>> m_faces;
};

}  // namespace Common
