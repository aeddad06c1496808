// The watermark of photos and recordings: draws a picture with the watermark picture over it, inside a
// rectangle at the picture's lower left whose size in pixels is fixed. Placed in the scene; its material and
// watermark picture are scene values. Publishes itself when it starts.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

class WaterMark : public platform::engine::Component {
 public:
  using RenderTexturePtr = std::shared_ptr<platform::render::RenderTexture>;
  static constexpr bool kCloneable = false;
  // The built-in watermark picture.
  static constexpr const char* kDefaultWaterMarkPicture = "Textures/WaterMark";

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  // The published watermark, or nullptr while none has started.
  static WaterMark* Instance() { return _instance.get(); }

  // Draws the source with the watermark over it; its shader places the watermark inside the rectangle of
  // "_LeftPosition", "_RightPosition", "_BottomPosition" and "_TopPosition" (texture coordinates).
  std::shared_ptr<platform::render::Material> waterMarkMaterial;
  // Resource name of the watermark picture, set on the material as "_WaterMarkTex" when the component
  // starts ("" leaves the material's own).
  std::string waterMarkPicture = kDefaultWaterMarkPicture;
  float waterMarkUvLeft = 0.067f;    // texture coordinates of the watermark's lower left corner
  float waterMarkUvBottom = 0.032f;  //
  float waterMarkPicWidth = 176.0f;  // the watermark's size in pixels
  float waterMarkPicHeight = 24.0f;  //

  // Draws `source` into `renderTex` with the watermark for a picture of picWidth x picHeight pixels.
  void CreateWaterMark(const RenderTexturePtr& source, const RenderTexturePtr& renderTex, int picWidth,
                       int picHeight);
  // The same with one texture as both source and target.
  void CreateWaterMark(const RenderTexturePtr& renderTex, int picWidth, int picHeight);

  void Start() override;
  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<WaterMark> _instance;
};
