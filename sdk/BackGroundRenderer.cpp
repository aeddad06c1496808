/*
 * Each frame, hands the camera image, its texture coordinates, the tracked pose and the engine's
 * projection to the background material, this object's transform and its camera. Start looks up
 * the camera that Update uses, so it has to run first. The texture coordinates persist between
 * frames in transformedUVCoords_, while the texture and pose are set anew in each Update that gets
 * past its first check.
 */
#include "sdk/BackGroundRenderer.h"

#include <string>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector4.h"
#include "platform/render/Texture2D.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"

namespace OrvaneARSDK {

using platform::engine::Vector4;

void BackGroundRenderer::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("BackGroundRenderer")) return;
  registry.Register<BackGroundRenderer>("BackGroundRenderer")
      .Field("BackGroundMaterial", [](BackGroundRenderer& r, const nlohmann::ordered_json& shader) {
        // The JSON value is a shader name; get throws when it is not a string.
        r.BackGroundMaterial = std::make_shared<platform::render::Material>(shader.get<std::string>());
      });
}

void BackGroundRenderer::Start() {
  m_camera = platform::engine::Handle<platform::render::Camera>(GetComponent<platform::render::Camera>());
}

void BackGroundRenderer::Update() {
  // Nothing changes until the session runs: no texture, no coordinates, no pose.
  if (!BackGroundMaterial || !ARFrame::TextureIsAvailable()) return;

  BackGroundMaterial->SetTexture("_MainTex", ARFrame::CameraTexture());
  // The engine's transform is asked only when the display changed; the coordinates are kept otherwise.
  if (ARFrame::IsDisplayGeometryChanged()) {
    // Starts from the constant quad, not the previous result, so successive display changes do not
    // accumulate.
    const std::vector<float> quad(QUAD_TEXCOORDS.begin(), QUAD_TEXCOORDS.end());
    transformedUVCoords_ = ARFrame::GetTransformDisplayUvCoords(quad);
  }
  const std::array<float, 8>& t = transformedUVCoords_;
  // With the initial coordinates this gives (0, 1, 0, 0) for the left edge and (1, 1, 1, 0) for
  // the right.
  BackGroundMaterial->SetVector("_UvLeftTopBottom", Vector4(t[0], t[1], t[2], t[3]));
  BackGroundMaterial->SetVector("_UvRightTopBottom", Vector4(t[4], t[5], t[6], t[7]));

  const Pose pose = ARFrame::GetPose();
  transform().SetPositionAndRotation(pose.position, pose.rotation);
  platform::render::Camera* camera = m_camera.get();
  if (camera != nullptr) {
    // The clip distances are read anew each time, so a change to them reaches the projection on
    // the next Update.
    camera->SetProjectionMatrix(ARSession::GetProjectionMatrix(camera->nearClipPlane, camera->farClipPlane));
  }

  if (!m_backgroundRenderer) {
    m_backgroundRenderer = std::make_unique<platform::render::CameraBackgroundDrawer>();
    m_backgroundRenderer->SetBackgroundMaterial(BackGroundMaterial);
    m_backgroundRenderer->SetCamera(camera);
  }
}

}  // namespace OrvaneARSDK
