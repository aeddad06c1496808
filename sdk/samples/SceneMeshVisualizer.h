// SceneMeshVisualizer: shows the engine's scene mesh (the surfaces around the phone) with its object's mesh
// while the camera is tracking, with bounds and normals recomputed; empty otherwise. The scene mesh is given
// back within the frame. Main thread.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"

namespace Common {

class SceneMeshVisualizer : public platform::engine::Component {
 public:
  void Awake() override;
  void Update() override;

  const std::shared_ptr<platform::render::Mesh>& mesh() const { return m_mesh; }

 private:
  std::shared_ptr<platform::render::Mesh> m_mesh;
};

}  // namespace Common
