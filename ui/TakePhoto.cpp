#include "ui/TakePhoto.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "foundation/GlobalStatic.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/render/Graphics.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "session/VireSessionManager.h"
#include "session/VireliaUtil.h"
#include "ui/WaterMark.h"

namespace {

using platform::render::RenderTexture;
using Virelia::Utility::VireliaUtil;

std::int64_t FrameCount() {
  return platform::engine::Engine::Current().clock().frameCount();
}

}  // namespace

void TakePhoto::SetPhotoStorageRoot(std::string root) {
  photoStorageRoot_ = root.empty() ? std::string(kDefaultPhotoStorageRoot) : std::move(root);
}

std::string TakePhoto::PhotoFolder() {
  return photoStorageRoot_ + kPhotoFolder;
}

std::string TakePhoto::PhotoFileName(const platform::engine::LocalDateTime& t) {
  return fmt::format("img_{:04}{:02}{:02}_{:02}{:02}{:02}{:03}.jpg", t.year, t.month, t.day, t.hour, t.minute,
                     t.second, t.millisecond);
}

std::shared_ptr<platform::render::Texture2D> TakePhoto::SaveRenderTextureToFile(
    const RenderTexturePtr& texture, const std::string& name) {
  return EnableDepthMapAndBlit::SaveRenderTextureToFile(texture, name);
}

void TakePhoto::SaveTextureToFile(const platform::render::Texture2D& texture, const std::string& name) {
  EnableDepthMapAndBlit::SaveTextureToFile(texture, name);
}

void TakePhoto::Awake() {
  _instance = platform::engine::Handle<TakePhoto>(this);
  // The handler outlives nothing: it holds the tool by handle and does nothing once the tool is gone.
  EnableDepthMapAndBlit::AddPostProcessHander(
      [self = platform::engine::Handle<TakePhoto>(this)](const RenderTexturePtr& picture) {
        if (TakePhoto* photo = self.get()) photo->DoScreenSotByBgVireCame(picture);
      });
}

void TakePhoto::Start() {
  if (bgCam || bgCamName.empty()) return;
  bgCam = platform::engine::Handle<platform::render::Camera>(platform::render::Camera::OnObject(bgCamName));
}

void TakePhoto::OnDestroy() {
  try {
    renderTexture.reset();
    VireliaUtil::ReleaseShareRenderTexture();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("TakePhoto OnDestroy: ") + e.what());
  }
  if (_instance.get() == this) {
    _instance = {};
    doScreenShot = false;
  }
}

void TakePhoto::CaptureCameraTexture(CompleteCallBack completeCallBack, int width, int height) {
  VireLog::Log("CaptureCameraTexture width " + std::to_string(width) + "height " + std::to_string(height));
  auto& engine = platform::engine::Engine::Current();
  doScreenShot = true;
  frameIndex = engine.clock().frameCount();
  picWidth = engine.screen().width();
  picHeight = engine.screen().height();
  screenShotCompleteCallBack = std::move(completeCallBack);
}

void TakePhoto::EnsureTarget() {
  // A texture released by someone else sharing the pool (the recording) is taken anew.
  if (RenderTexture::Exists(renderTexture) && renderTexture->width() == picWidth &&
      renderTexture->height() == picHeight)
    return;
  renderTexture = VireliaUtil::GetShareRenderTexture(picWidth, picHeight);
}

void TakePhoto::Mark(const RenderTexturePtr& source) {
  if (WaterMark* mark = WaterMark::Instance()) {
    mark->CreateWaterMark(source, renderTexture, picWidth, picHeight);
    return;
  }
  if (!missingWaterMarkLogged_) {
    VireLog::LogError("TakePhoto: no WaterMark in the scene; the photo is saved without it");
    missingWaterMarkLogged_ = true;
  }
  platform::render::Graphics::Blit(source.get(), renderTexture.get());
}

void TakePhoto::DoScreenSotByBgVireCame(const RenderTexturePtr& picture) {
  VireLog::Log("DoScreenSotByBgVireCame ");
  if (!doScreenShot || !VireSessionManager::IsTracking() || FrameCount() <= frameIndex) return;
  EnsureTarget();
  doScreenShot = false;
  Mark(picture);
  Save();
}

void TakePhoto::Update() {
  if (!doScreenShot || VireSessionManager::IsTracking() || FrameCount() <= frameIndex) return;
  if (!bgCam) {
    // The request waits for a camera (or for Tracking, where the post-process serves it).
    if (!missingCameraLogged_) {
      VireLog::LogError("TakePhoto: no background camera \"" + bgCamName + "\"");
      missingCameraLogged_ = true;
    }
    return;
  }
  EnsureTarget();
  doScreenShot = false;
  const RenderTexturePtr frame =
      VireliaUtil::GetShareRenderTextureEeceptTarget(picWidth, picHeight, renderTexture);
  platform::render::Camera& camera = *bgCam;
  const std::shared_ptr<RenderTexture> previous = camera.targetTexture();
  camera.SetTargetTexture(frame);
  camera.Render();
  camera.SetTargetTexture(previous);
  Mark(frame);
  Save();
}

void TakePhoto::Save() {
  const std::string folder = PhotoFolder();
  const std::string path = folder + PhotoFileName(platform::engine::WallClock::Current()->Now());
  // The read-back picture is held here only: it goes when this call ends, on every path.
  auto picture = std::make_shared<platform::render::Texture2D>(picWidth, picHeight,
                                                               platform::render::TextureFormat::RGB24, false);
  lastReadBack_ = picture;
  try {
    {
      // The read comes from the photo's texture; the render target active before is restored after.
      struct ActiveTarget {
        std::shared_ptr<RenderTexture> previous = RenderTexture::active();
        ~ActiveTarget() { RenderTexture::SetActive(previous); }
      } restore;
      RenderTexture::SetActive(renderTexture);
      picture->ReadPixels({0.0f, 0.0f, static_cast<float>(picWidth), static_cast<float>(picHeight)}, 0, 0);
    }
    picture->Apply();
    const std::vector<std::uint8_t> jpeg = picture->EncodeToJPG();
    if (jpeg.empty()) throw std::runtime_error("the picture could not be encoded");
    GlobalStatic::CreateFile(jpeg, folder, path.substr(folder.size()));
  } catch (const std::exception& e) {
    VireLog::LogError("TakePhoto: the photo " + path + " was not saved: " + e.what());
    return;
  }
  if (screenShotCompleteCallBack) screenShotCompleteCallBack(path);
}
