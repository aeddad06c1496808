/*
 * Draws the occlusion pass over the camera's picture and copies finished pictures for the capture
 * handlers. Static setters push textures and crop transforms into the occlusion material, reaching
 * the component through the handle that Awake publishes. Update keeps a capture texture of the
 * current screen size at hand, and both OnRenderImage and CaptureFrom end in Capture, which fills
 * that texture and calls the handlers. The handler list and the ready flag are class-wide and
 * outlive a component, while the textures belong to it and go in OnDestroy.
 */
#include "recognition/EnableDepthMapAndBlit.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/render/Graphics.h"
#include "ui/TakePhoto.h"
#include "ui/TestRecord.h"

namespace {

using platform::render::Graphics;
using platform::render::RenderTexture;

bool CaptureWanted() {
  return TakePhoto::DoScreenShot() || TestRecord::DoRecord();
}

std::shared_ptr<RenderTexture> NewCaptureTexture(int width, int height) {
  auto texture = std::make_shared<RenderTexture>(width, height, 0);
  texture->name = "CaptureCache";
  texture->Create();
  return texture;
}

}  // namespace

// Without a component or material the call does nothing, and the textures are not kept for a later
// one. The logged time covers only the material setters, not any drawing.
void EnableDepthMapAndBlit::SetTexture(TexturePtr color2d, TexturePtr blur2d, TexturePtr blur15, float ratio,
                                       TexturePtr dilateTex) {
  EnableDepthMapAndBlit* self = instance();
  if (self == nullptr || !self->mat) return;
  const double start = platform::engine::Engine::Current().clock().realtimeSinceStartup();
  platform::render::Material& m = *self->mat;
  m.SetFloat("_Ratio", ratio);
  m.SetTexture("_Blur15Tex", std::move(blur15));
  m.SetTexture("_DilateDepthTex", std::move(dilateTex));
  m.SetTexture("_BlurTex", std::move(blur2d));
  m.SetTexture("_CameraTex", std::move(color2d));
  const double elapsedMs =
      (platform::engine::Engine::Current().clock().realtimeSinceStartup() - start) * 1000.0;
  VireLog::TestLog("tpl 05_SetTexture Elapsed: " + std::to_string(std::llround(elapsedMs)) + "ms");
}

void EnableDepthMapAndBlit::SetTransitionTransform(const std::array<float, 4>& colourTransform,
                                                   const std::array<float, 4>& depthTransform,
                                                   float rotation) {
  EnableDepthMapAndBlit* self = instance();
  if (self == nullptr || !self->mat) return;
  platform::render::Material& m = *self->mat;
  m.SetVector("_ColorTransition",
              {colourTransform[0], colourTransform[1], colourTransform[2], colourTransform[3]});
  m.SetVector("_Transition", {depthTransform[0], depthTransform[1], depthTransform[2], depthTransform[3]});
  // The factor is pi / 180, so a rotation of 90 reaches the shader as about 1.5708.
  m.SetFloat("_Angle", rotation * 0.017453292f);
}

// An empty handler is dropped here because calling an empty std::function in Capture would throw
// in the middle of the render step.
void EnableDepthMapAndBlit::AddPostProcessHander(PostProcessHander handler) {
  if (handler) postprocessHanders.push_back(std::move(handler));
}

std::shared_ptr<platform::render::Texture2D> EnableDepthMapAndBlit::SaveRenderTextureToFile(
    const RenderTexturePtr& renderTexture, const std::string& name) {
  (void)name;
  if (!RenderTexture::Exists(renderTexture)) return nullptr;
  auto picture = std::make_shared<platform::render::Texture2D>(
      renderTexture->width(), renderTexture->height(), platform::render::TextureFormat::RGBA32, false);
  // ReadPixels takes its pixels from the active render texture, so the wanted one is made active
  // for the read and the previous one is put back afterwards. Without the restore, later code
  // relying on the active target would find this texture there.
  const RenderTexturePtr previous = RenderTexture::active();
  RenderTexture::SetActive(renderTexture);
  picture->ReadPixels(
      {0.0f, 0.0f, static_cast<float>(renderTexture->width()), static_cast<float>(renderTexture->height())},
      0, 0);
  picture->Apply();
  RenderTexture::SetActive(previous);
  return picture;
}

void EnableDepthMapAndBlit::SaveTextureToFile(const platform::render::Texture2D& texture,
                                              const std::string& name) {
  // The name becomes part of a file name in shared storage: a path in it would write elsewhere.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos) {
    VireLog::LogError("SaveTextureToFile: not a file name: " + name);
    return;
  }
  // The time since start tells apart files saved under one name: "shot" at 12.5 seconds becomes
  // shot_12.500000.png.
  const double seconds = platform::engine::Engine::Current().clock().realtimeSinceStartup();
  const std::string folder = GlobalStatic::StorageRoot() + "/Virelia/VazIza/";
  try {
    GlobalStatic::CreateFile(texture.EncodeToPNG(), folder,
                             name + "_" + std::to_string(static_cast<float>(seconds)) + ".png");
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("SaveTextureToFile failed: ") + e.what());
  }
}

void EnableDepthMapAndBlit::Awake() {
  _instance = platform::engine::Handle<EnableDepthMapAndBlit>(this);
  camera = platform::engine::Handle<platform::render::Camera>(GetComponent<platform::render::Camera>());
  // The occlusion shader reads the camera's depth.
  if (camera) camera->depthTextureMode = platform::render::DepthTextureDepth;
}

void EnableDepthMapAndBlit::Update() {
  if (renderCacheList.empty()) {
    // Both orientations up front, so a rotation switches textures without allocating.
    const auto& screen = platform::engine::Engine::Current().screen();
    // On a 1080 x 2400 screen this makes one texture of 1080 x 2400 and one of 2400 x 1080.
    // CheckRenderCache below then picks the one that matches.
    renderCacheList.push_back(NewCaptureTexture(screen.width(), screen.height()));
    renderCacheList.push_back(NewCaptureTexture(screen.height(), screen.width()));
  }
  CheckRenderCache();
}

void EnableDepthMapAndBlit::CheckRenderCache() {
  const auto& screen = platform::engine::Engine::Current().screen();
  const int width = screen.width(), height = screen.height();
  // The usual case: the held texture still fits and nothing changes. Existence is tested before
  // the size, so a texture that is gone is never asked for its width.
  if (RenderTexture::Exists(renderCache) && renderCache->width() == width && renderCache->height() == height)
    return;
  for (const RenderTexturePtr& texture : renderCacheList) {
    if (RenderTexture::Exists(texture) && texture->width() == width && texture->height() == height) {
      renderCache = texture;
      return;
    }
  }
  // Reached for a size that no live texture in the list has, such as 1080 x 1200 after the two
  // orientations of a 1080 x 2400 screen. Textures of earlier sizes stay in the list for reuse, so
  // it grows by one with each new size until OnDestroy.
  renderCacheList.push_back(NewCaptureTexture(width, height));
  renderCache = renderCacheList.back();
}

// The capture is drawn from the source again, through the same material pass when occluding,
// rather than copied from the destination. The destination cannot serve as its origin because it
// stays unwritten when there is no occlusion.
void EnableDepthMapAndBlit::OnRenderImage(RenderTexture& source, RenderTexture& destination) {
  const bool occluding = PreferenceManager::checkRgbOcclusionConfig && ready && mat;
  if (occluding) {
    Graphics::Blit(&source, &destination, *mat, 0);
    // The camera's own target is left alone: the render step already writes this step's destination into
    // the camera's final picture, and a target this component did not make is not its to destroy.
  }
  // Otherwise the picture passes through unchanged: left unwritten, the destination keeps the source's
  // picture (the camera hands it on), so nothing is copied.
  if (CaptureWanted()) Capture(source, occluding ? mat.get() : nullptr);
}

void EnableDepthMapAndBlit::CaptureFrom(RenderTexture& picture) {
  EnableDepthMapAndBlit* self = instance();
  if (self == nullptr || !CaptureWanted()) return;
  // No material is passed because the picture is already finished; a pass here would composite the
  // occlusion a second time.
  self->Capture(picture, nullptr);
}

void EnableDepthMapAndBlit::Capture(RenderTexture& picture, platform::render::Material* pass) {
  // The size is checked again here because a capture may come before this frame's Update or after
  // the screen has changed.
  CheckRenderCache();
  if (!renderCache) return;
  if (pass)
    Graphics::Blit(&picture, renderCache.get(), *pass, 0);
  else
    Graphics::Blit(&picture, renderCache.get());
  // A copy of the list: a handler may add another.
  const std::vector<PostProcessHander> handlers = postprocessHanders;
  // Every handler gets the same texture, and the next capture draws into it again while the size
  // stays the same. A handler that needs the picture beyond its call must take its own copy.
  for (const PostProcessHander& handler : handlers)
    handler(renderCache);
}

void EnableDepthMapAndBlit::OnDestroy() {
  try {
    // renderCache always points at an entry of this list, so the loop covers it and it only needs
    // resetting afterwards.
    for (const RenderTexturePtr& texture : renderCacheList) {
      if (!RenderTexture::Exists(texture)) continue;
      texture->Release();
      texture->Destroy();
    }
    renderCacheList.clear();
    renderCache.reset();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("EnableDepthMapAndBlit OnDestroy: ") + e.what());
  }
  // Stands outside the try block so that it also runs after a failed release. The comparison keeps
  // a newer component published if one has already replaced this one.
  if (_instance.get() == this) _instance = {};
}
