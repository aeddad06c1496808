// PointcloudVisualizer: shows the feature points of the current frame (at most k_maxPointCount, in the
// frame's order) as the vertices of its object's mesh, drawn as points; the mesh is emptied while the camera
// is not tracking. The frame's point cloud is given back within the frame. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Mesh.h"

namespace Common {

class PointcloudVisualizer : public platform::engine::Component {
 public:
  static constexpr int k_maxPointCount = 2000;

  void Awake() override;
  void Update() override;

  const std::shared_ptr<platform::render::Mesh>& mesh() const { return m_mesh; }

 private:
  std::shared_ptr<platform::render::Mesh> m_mesh;
  std::vector<platform::engine::Vector3> m_points;
};

}  // namespace Common
