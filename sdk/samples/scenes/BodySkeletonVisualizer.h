// BodySkeletonVisualizer: the sample view of one tracked body. Each frame it places up to 50 spheres at the
// skeleton's points and up to 100 lines along its connections: in 3D (camera frame, through the main camera's
// camera-to-world transform) when the body reports camera coordinates, publishing the body mask to
// BodyMaskHelper; otherwise in 2D (image coordinates -1..1 mapped onto the main camera's viewport, 3 units in
// front of it). A red panel lists the action, the point confidences and, while the sample session enables the
// mask, the mask's first and last values. A paused body shows nothing; a stopped one destroys the view.
// Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "sdk/ARBody.h"
#include "sdk/ARCameraConfig.h"

namespace Common {

class BodySkeletonVisualizer : public platform::engine::Component {
 public:
  static constexpr int m_maxSkeletonCnt = 50;
  static constexpr int m_maxSkeletonConnectionCnt = 100;
  static constexpr float kSphereScale = 0.08f;
  static constexpr float kLineWidth = 0.03f;
  static constexpr float k2DDepth = 3.0f;  // units in front of the camera of the 2D drawing

  // The point's enumeration name ("Head_Top", ...).
  static std::string PointName(OrvaneARSDK::ARBody::SkeletonPointName name);

  // Binds the body, builds the spheres and lines (hidden) and updates at once.
  void Initialize(std::shared_ptr<OrvaneARSDK::ARBody> body);

  void Update() override;
  void OnGUI() override;

  const std::string& panelText() const { return sb; }
  const std::vector<platform::engine::Handle<platform::engine::SceneObject>>& spheres() const {
    return m_skeletonPointObject;
  }
  const std::vector<platform::engine::Handle<platform::engine::SceneObject>>& lines() const {
    return m_lines;
  }
  const std::vector<platform::engine::Handle<platform::render::LineRenderer>>& lineRenderers() const {
    return m_skeletonConnectionRenderer;
  }

 private:
  void HideAll();
  void _DrawSkeleton3D();
  void _DrawSkeleton2D();
  // Places sphere `index` at `position` under the point's name and shows it.
  void ShowSphere(int index, OrvaneARSDK::ARBody::SkeletonPointName name,
                  const platform::engine::Vector3& position);
  void ShowLine(int index, const platform::engine::Vector3& from, const platform::engine::Vector3& to);
  void AppendConfidence(OrvaneARSDK::ARBody::SkeletonPointName name, float confidence);

  std::shared_ptr<OrvaneARSDK::ARBody> m_body;
  std::string sb;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> m_skeletonPointObject;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> m_lines;
  std::vector<platform::engine::Handle<platform::render::LineRenderer>> m_skeletonConnectionRenderer;
  std::shared_ptr<platform::render::Material> m_skeletonMaterial;
  std::shared_ptr<platform::render::Mesh> m_sphereMesh;
  platform::engine::Handle<platform::render::Camera> m_skeletonCamera;
  std::shared_ptr<OrvaneARSDK::ARCameraConfig> m_cameraConfig;
  std::array<int32_t, 2> m_Imagesize{0, 0};
  std::array<int32_t, 2> m_Texturesize{0, 0};
  float m_Confidence_first = 2;
  int16_t m_Depth_first = 2;
  float m_Confidence_last = 2;
  int16_t m_Depth_last = 2;
  std::map<OrvaneARSDK::ARBody::SkeletonPointName, OrvaneARSDK::ARBody::SkeletonPointEntry> m_bodySkeletons;
  std::vector<OrvaneARSDK::ARBody::Connection> m_connections;
};

}  // namespace Common
