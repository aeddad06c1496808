/*
 * Draws a picture through a material that lays a watermark over it. Start publishes the component
 * and gives the material its watermark picture; CreateWaterMark then sets the rectangle for the
 * given picture size and blits.
 */
#include "ui/WaterMark.h"

#include <optional>
#include <vector>

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Texture2D.h"

void WaterMark::Start() {
  // Published before the early return, so Instance finds the component even when it has no
  // material.
  _instance = platform::engine::Handle<WaterMark>(this);
  if (!waterMarkMaterial || waterMarkPicture.empty()) return;
  const std::optional<std::vector<std::uint8_t>> bytes =
      platform::engine::Engine::Current().resources().LoadImageBytes(waterMarkPicture);
  auto picture = std::make_shared<platform::render::Texture2D>(2, 2);
  if (bytes && picture->LoadImage(*bytes)) {
    picture->name = waterMarkPicture;
    waterMarkMaterial->SetTexture("_WaterMarkTex", std::move(picture));
  } else {
    VireLog::LogError("WaterMark: no picture \"" + waterMarkPicture + "\"");
  }
}

void WaterMark::OnDestroy() {
  // A later watermark may have replaced this one, and its handle must survive.
  if (_instance.get() == this) _instance = {};
}

void WaterMark::CreateWaterMark(const RenderTexturePtr& source, const RenderTexturePtr& renderTex,
                                int picWidth, int picHeight) {
  if (!renderTex) return;
  if (!waterMarkMaterial) {
    // Without its material the picture goes on unmarked rather than not at all.
    VireLog::LogError("WaterMark: no material");
    platform::render::Graphics::Blit(source.get(), renderTex.get());
    return;
  }
  platform::render::Material& m = *waterMarkMaterial;
  m.SetTexture("_MainTex", source);
  m.SetFloat("_LeftPosition", waterMarkUvLeft);
  m.SetFloat("_BottomPosition", waterMarkUvBottom);
  // Dividing by the picture size keeps the mark's pixel size fixed, so both sizes must be nonzero.
  // At 1760 x 2400 the right edge is 0.067 + 176 / 1760 = 0.167 and the top edge is 0.032 + 24 /
  // 2400 = 0.042.
  m.SetFloat("_RightPosition", waterMarkUvLeft + waterMarkPicWidth / static_cast<float>(picWidth));
  m.SetFloat("_TopPosition", waterMarkUvBottom + waterMarkPicHeight / static_cast<float>(picHeight));
  platform::render::Graphics::Blit(source.get(), renderTex.get(), m);
}

void WaterMark::CreateWaterMark(const RenderTexturePtr& renderTex, int picWidth, int picHeight) {
  CreateWaterMark(renderTex, renderTex, picWidth, picHeight);
}
