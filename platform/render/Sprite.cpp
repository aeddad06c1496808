/*
 * Builds sprites through one factory that fills the private fields.
 */
#include "platform/render/Sprite.h"

namespace platform::render {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, Vector2 pivot,
                                       float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  // Read before the move below empties the pointer.
  if (texture) sprite->name = texture->name;
  sprite->texture_ = std::move(texture);
  sprite->rect_ = rect;
  sprite->pivot_ = pivot;
  // Zero, negative and NaN values become 100, keeping the ratio above zero.
  sprite->pixelsPerUnit_ = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
  return sprite;
}

}  // namespace platform::render
