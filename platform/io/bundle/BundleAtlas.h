// A sprite atlas as a content bundle holds it: a texture asset of the same bundle and named rectangles on it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/io/Json.h"

namespace platform::io {

struct BundleAtlas {
  struct Sprite {
    std::string name;
    std::array<float, 4> rect{};             // x, y, width, height in texture pixels (origin bottom left)
    std::array<float, 2> pivot{0.5f, 0.5f};  // normalised within the rect
  };
  std::string name;
  std::string texture;  // texture asset name
  std::vector<Sprite> sprites;

  // Reads the manifest form ("texture", "sprites"); JsonError when the shape is wrong.
  static BundleAtlas FromJson(const ordered_json& json, const std::string& name);
  ordered_json ToJson() const;
};

}  // namespace platform::io
