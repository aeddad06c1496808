/*
 * Decides who delivers a frame's picture and, when no hook does, renders it here. RenderAndMark
 * makes sure of the output texture, draws the camera into a second one and passes both to Mark,
 * which fills the output. The textures come from a shared pool, so the output is checked again on
 * each render. The two log flags belong to the instance, so each tool reports a missing camera or
 * watermark once.
 */
#include "ui/CaptureSteps.h"

#include "foundation/VireLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Graphics.h"
#include "recognition/CaptureHook.h"
#include "session/VireSessionManager.h"
#include "session/VireliaUtil.h"
#include "ui/WaterMark.h"
#include "world/PanoramaControl.h"

using platform::render::RenderTexture;
using Virelia::Utility::VireliaUtil;

bool CaptureSteps::HookServes() {
  if (PanoramaControl::isActive) {
    // The panorama's camera draws the whole screen; without its hook the background camera is rendered.
    const PanoramaControl* viewer = PanoramaControl::Existing();
    // A viewer that is gone or has no camera gives null here, which counts as not served.
    const platform::engine::SceneObject* camera = viewer ? viewer->m_Camera.get() : nullptr;
    return camera != nullptr && camera->activeInHierarchy() && camera->GetComponent<CaptureHook>() != nullptr;
  }
  return VireSessionManager::IsTracking();
}

void CaptureSteps::FindCamera(platform::engine::Handle<platform::render::Camera>& camera,
                              const std::string& name) {
  if (camera || name.empty()) return;
  camera = platform::engine::Handle<platform::render::Camera>(platform::render::Camera::OnObject(name));
}

void CaptureSteps::EnsureTarget(RenderTexturePtr& target, int width, int height) {
  // A live texture of the right size is kept. Otherwise the caller's own pointer is replaced, as
  // it is passed by reference.
  if (RenderTexture::Exists(target) && target->width() == width && target->height() == height) return;
  target = VireliaUtil::GetShareRenderTexture(width, height);
}

void CaptureSteps::Mark(const RenderTexturePtr& source, const RenderTexturePtr& target, int width,
                        int height) {
  if (WaterMark* mark = WaterMark::Instance()) {
    mark->CreateWaterMark(source, target, width, height);
    return;
  }
  if (!missingWaterMarkLogged_) {
    VireLog::LogError(owner_ + ": no WaterMark in the scene; the picture goes without it");
    missingWaterMarkLogged_ = true;
  }
  platform::render::Graphics::Blit(source.get(), target.get());
}

bool CaptureSteps::RenderAndMark(platform::engine::Handle<platform::render::Camera>& camera,
                                 const std::string& cameraName, RenderTexturePtr& target, int width,
                                 int height) {
  if (!camera) {
    // The request waits for a camera (or for the capture hook to serve it).
    if (!missingCameraLogged_) {
      VireLog::LogError(owner_ + ": no background camera \"" + cameraName + "\"");
      missingCameraLogged_ = true;
    }
    return false;
  }
  EnsureTarget(target, width, height);
  // The output is passed along so that the pool hands out a different texture: Mark reads one
  // while it writes the other.
  const RenderTexturePtr frame = VireliaUtil::GetShareRenderTextureEeceptTarget(width, height, target);
  platform::render::Camera& render = *camera;
  // The camera's earlier target is put back after the single render, so its later drawing goes
  // where it did before.
  const RenderTexturePtr previous = render.targetTexture();
  render.SetTargetTexture(frame);
  render.Render();
  render.SetTargetTexture(previous);
  Mark(frame, target, width, height);
  return true;
}
