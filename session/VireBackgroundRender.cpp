/*
 * Feeds the current camera image to the background material and keeps this camera on the raw SLAM
 * pose. Update clears m_RefreshVireCamera first and sets it again only when it reaches its end, so
 * a frame without material, provider, enabled session or image leaves it false. LateUpdate reads
 * that flag and passes the stored slamPose_ to VireCameraCom, which therefore follows only frames
 * whose image was taken over.
 */
#include "session/VireBackgroundRender.h"

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector4.h"
#include "platform/render/Texture2D.h"
#include "sdk/ARFrame.h"
#include "session/LocalTimeText.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireCameraCom.h"
#include "session/VireSessionManager.h"

namespace OrvaneARSDK {

using Virelia::Trevane::TrevaneDataProvider;

void VireBackgroundRender::Start() {
  m_camera = platform::engine::Handle<platform::render::Camera>(GetComponent<platform::render::Camera>());
}

void VireBackgroundRender::SetBackgroundRenderCamera(platform::render::Camera* camera) {
  if (!m_backgroundRenderer || camera == nullptr) return;
  if (m_backgroundRenderer->camera() != camera) m_backgroundRenderer->SetCamera(camera);
}

void VireBackgroundRender::Update() {
  m_RefreshVireCamera = false;
  if (!BackGroundMaterial) return;
  TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
  if (provider == nullptr) {
    VireLog::LogError("data provider is null");
    return;
  }
  if (!VireSessionManager::session_enabled) return;
  std::shared_ptr<platform::render::Texture2D> tex = provider->GetCurrentFrameForRendering();
  if (!tex) return;

  // Empty text marks the first image since the start or the last pause; filling it here keeps the
  // resume notice from being started again on the next frame.
  if (timeFirstGetTexture.empty()) {
    timeFirstGetTexture = Virelia::Trevane::LocalTimeText();
    VireLog::Log("VireBackgroundRender FirstGetTexture time: " + timeFirstGetTexture);
    StartRoutine(NotifyResumeAtEndOfFrame());
  }
  BackGroundMaterial->SetTexture("_MainTex", tex);
  // The UVs are recomputed only on a geometry change; until then the stored ones, at first the
  // plain quad, stay in use.
  if (ARFrame::IsDisplayGeometryChanged()) {
    const std::vector<float> quad(QUAD_TEXCOORDS.begin(), QUAD_TEXCOORDS.end());
    const std::array<float, 8> uvs = ARFrame::GetTransformDisplayUvCoords(quad);
    transformedUVCoords_.assign(uvs.begin(), uvs.end());
  }
  const std::vector<float>& c = transformedUVCoords_;
  BackGroundMaterial->SetVector("_UvLeftTopBottom", platform::engine::Vector4(c[0], c[1], c[2], c[3]));
  BackGroundMaterial->SetVector("_UvRightTopBottom", platform::engine::Vector4(c[4], c[5], c[6], c[7]));

  slamPose_ = provider->GetSlamPose();
  transform().SetPositionAndRotation(slamPose_.position, slamPose_.rotation);
  if (platform::render::Camera* camera = m_camera.get()) {
    camera->SetProjectionMatrix(provider->GetProjectionMatrix());
    camera->nearClipPlane = provider->GetNearClippingPlane();
    camera->farClipPlane = provider->GetFarClippingPlane();
  }
  // Built with the first image, so SetBackgroundRenderCamera has nothing to act on earlier. Later
  // frames skip this block and keep a camera set through it.
  if (!m_backgroundRenderer) {
    m_backgroundRenderer = std::make_unique<platform::render::CameraBackgroundDrawer>();
    m_backgroundRenderer->SetBackgroundMaterial(BackGroundMaterial);
    m_backgroundRenderer->SetCamera(m_camera.get());
  }
  m_RefreshVireCamera = true;
}

void VireBackgroundRender::LateUpdate() {
  if (!m_RefreshVireCamera) return;
  VireCameraCom::FollowBackgroundFrame([this] { return slamPose_; });
}

// Waits for the end of the frame, so the host is told after the frame with the first image.
platform::engine::Routine VireBackgroundRender::NotifyResumeAtEndOfFrame() {
  co_await platform::engine::EndOfFrame{};
  AndroidBridge::notifyResume();
}

}  // namespace OrvaneARSDK
