// A named set of sprites looked up by sprite name (picture atlases of the built-in resources and bundles).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Sprite.h"

namespace platform::render {

class SpriteAtlas {
 public:
  SpriteAtlas() = default;
  explicit SpriteAtlas(std::string atlasName) : name(std::move(atlasName)) {}

  std::string name;

  // Adds a sprite; a sprite of the same name replaces the earlier one. nullptr is ignored.
  void Add(std::shared_ptr<Sprite> sprite);
  // The sprite of that name, or nullptr when the atlas has none.
  std::shared_ptr<Sprite> GetSprite(const std::string& spriteName) const;
  // All sprites in the order they were added.
  const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return sprites_; }
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  bool CanBindTo(const Sprite& sprite) const;

 private:
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace platform::render
