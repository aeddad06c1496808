// RawImage: a UI element showing a whole texture (or a part of it by uvRect), such as a video's
// render texture. Nothing is drawn. Main thread.
#pragma once

#include <memory>

#include "platform/engine/Rect.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

class RawImage : public Graphic {
 public:
  const std::shared_ptr<render::Texture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<render::Texture> texture) { texture_ = std::move(texture); }
  // The part of the texture shown, in 0..1 texture coordinates (default the whole texture).
  const engine::Rect& uvRect() const { return uvRect_; }
  void SetUvRect(const engine::Rect& uv) { uvRect_ = uv; }

  // Sizes the rectangle to the texture's pixel size times the uvRect size. Does nothing without a
  // texture or a RectTransform.
  void SetNativeSize();

 private:
  std::shared_ptr<render::Texture> texture_;
  engine::Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace platform::ui
