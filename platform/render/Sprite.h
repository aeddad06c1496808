// A picture region of a texture shown by images and sprite renderers: the texture, the region in pixels
// (from the bottom-left), the pivot (0..1 of the region) and pixels per unit. Shared (std::shared_ptr).
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Texture2D.h"

namespace platform::render {

class Sprite {
 public:
  using Rect = platform::engine::Rect;
  using Vector2 = platform::engine::Vector2;

  // A sprite over `rect` of `texture`; pivot (0.5, 0.5) is the centre.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

  std::string name;
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  // Pivot in pixels from the region's bottom-left corner.
  Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  Vector2 normalizedPivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_ = 100.0f;
};

}  // namespace platform::render
