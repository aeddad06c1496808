/*
 * Keeps sprites in a flat list searched linearly, by name in Add and GetSprite and by address in
 * CanBindTo.
 */
#include "platform/render/SpriteAtlas.h"

#include <algorithm>

namespace platform::render {

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
  // Keeping null out lets the searches dereference entries unchecked.
  if (!sprite) return;
  const auto it = std::find_if(sprites_.begin(), sprites_.end(),
                               [&](const std::shared_ptr<Sprite>& s) { return s->name == sprite->name; });
  // Replacing in place keeps the earlier sprite's position in GetSprites().
  if (it != sprites_.end()) {
    *it = std::move(sprite);
  } else {
    sprites_.push_back(std::move(sprite));
  }
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& spriteName) const {
  for (const auto& s : sprites_) {
    if (s->name == spriteName) return s;
  }
  return nullptr;
}

bool SpriteAtlas::CanBindTo(const Sprite& sprite) const {
  return std::any_of(sprites_.begin(), sprites_.end(), [&](const auto& s) { return s.get() == &sprite; });
}

}  // namespace platform::render
