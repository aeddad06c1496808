// TrackedPlaneVisualizer: the sample view of one tracked plane. Each frame it follows the plane's polygon
// with the mesh of its own scene object (rebuilt only when the polygon changed), hides it while the plane is
// paused and destroys its object once the plane stops or is merged into another. Each visualiser gets the
// next of five grid colours. The plane debug view of the app puts one on every new plane. Main thread.
//
// Put it on an object with a MeshFilter and a MeshRenderer (both are added when missing); the renderer's
// material gets "_GridColor" and "_PlaneNormal".
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "sdk/ARPlane.h"

namespace Common {

class TrackedPlaneVisualizer : public platform::engine::Component {
 public:
  // Visualisers initialised so far (chooses the next grid colour).
  static inline int s_planeCount = 0;
  // Back to the first grid colour (a new app run).
  static void ResetStatics() { s_planeCount = 0; }
  static const std::array<platform::engine::Color, 5> k_planeColors;

  // Binds the plane, takes the next grid colour and updates at once.
  void Initialize(std::shared_ptr<OrvaneARSDK::ARPlane> plane);

  void Awake() override;
  void Update() override;

  const std::shared_ptr<OrvaneARSDK::ARPlane>& trackedPlane() const { return m_trackedPlane; }
  const std::shared_ptr<platform::render::Mesh>& mesh() const { return m_mesh; }
  platform::render::MeshRenderer* meshRenderer() const { return m_meshRenderer.get(); }

 private:
  void _UpdateMeshIfNeeded();

  std::shared_ptr<OrvaneARSDK::ARPlane> m_trackedPlane;
  // Plane-local polygon drawn last, and this frame's (metres).
  std::vector<platform::engine::Vector3> m_previousFrameMeshVertices;
  std::vector<platform::engine::Vector3> m_meshVertices3D;
  std::vector<platform::engine::Vector2> m_meshVertices2D;
  std::shared_ptr<platform::render::Mesh> m_mesh;
  platform::engine::Handle<platform::render::MeshRenderer> m_meshRenderer;
};

}  // namespace Common
