/*
 * Serves one pending photo request at a time: the request stores the frame and screen size, and a
 * later frame's picture goes watermarked into a shared render texture, is read back, encoded and
 * written to disk. The capture handler serves it while CaptureSteps::HookServes() is true and
 * Update while it is false, so one request is not taken by both. The pending flag and the texture
 * are class-wide, while the callback, size and frame index belong to the component.
 */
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
#include "recognition/EnableDepthMapAndBlit.h"
#include "session/VireliaUtil.h"
#include "ui/CaptureSteps.h"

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

// Numbers are zero-padded, so month 3 becomes 03 and millisecond 45 becomes 045; names keep one
// width and sort by time.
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
  CaptureSteps::AddHandler(this, &TakePhoto::DoScreenSotByBgVireCame);
}

void TakePhoto::Start() {
  CaptureSteps::FindCamera(bgCam, bgCamName);
}

void TakePhoto::OnDestroy() {
  try {
    renderTexture.reset();
    VireliaUtil::ReleaseShareRenderTexture();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("TakePhoto OnDestroy: ") + e.what());
  }
  // Only the published tool withdraws itself and drops the pending request; destroying another
  // copy leaves both alone. This stands after the try block, so a failed release does not prevent
  // it.
  if (_instance.get() == this) {
    _instance = {};
    doScreenShot = false;
  }
}

void TakePhoto::CaptureCameraTexture(CompleteCallBack completeCallBack, int width, int height) {
  VireLog::Log("CaptureCameraTexture width " + std::to_string(width) + "height " + std::to_string(height));
  auto& engine = platform::engine::Engine::Current();
  doScreenShot = true;
  // Both serving paths return while the frame count is not above this value: a request made in
  // frame 100 is served in frame 101 at the earliest.
  frameIndex = engine.clock().frameCount();
  picWidth = engine.screen().width();
  picHeight = engine.screen().height();
  screenShotCompleteCallBack = std::move(completeCallBack);
}

void TakePhoto::DoScreenSotByBgVireCame(const RenderTexturePtr& picture) {
  VireLog::Log("DoScreenSotByBgVireCame ");
  if (!doScreenShot || !CaptureSteps::HookServes() || FrameCount() <= frameIndex) return;
  CaptureSteps::EnsureTarget(renderTexture, picWidth, picHeight);
  // Cleared before saving, so a photo that fails to save is not tried again on the next frame.
  doScreenShot = false;
  steps_.Mark(picture, renderTexture, picWidth, picHeight);
  Save();
}

void TakePhoto::Update() {
  if (!doScreenShot || CaptureSteps::HookServes() || FrameCount() <= frameIndex) return;
  // When no picture could be rendered the flag stays set, and the next Update tries again.
  if (!steps_.RenderAndMark(bgCam, bgCamName, renderTexture, picWidth, picHeight)) return;
  doScreenShot = false;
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
    // Throwing leads to the catch below, so an empty result is logged with its path and the
    // callback is skipped.
    if (jpeg.empty()) throw std::runtime_error("the picture could not be encoded");
    GlobalStatic::CreateFile(jpeg, folder, path.substr(folder.size()));
  } catch (const std::exception& e) {
    VireLog::LogError("TakePhoto: the photo " + path + " was not saved: " + e.what());
    return;
  }
  // Outside the try block, so an exception from the callback is not logged as a failed save.
  if (screenShotCompleteCallBack) screenShotCompleteCallBack(path);
}
