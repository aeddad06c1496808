/*
 * Converts a sprite atlas between its JSON manifest form and the in-memory structure. The atlas
 * name travels outside the JSON: FromJson receives it separately and ToJson leaves it out, so the
 * caller has to store it.
 */
#include "platform/io/bundle/BundleAtlas.h"

#include "platform/io/bundle/BundleJson.h"

namespace platform::io {

BundleAtlas BundleAtlas::FromJson(const ordered_json& json, const std::string& name) {
  const std::string owner = "atlas \"" + name + "\"";
  BundleAtlas atlas;
  atlas.name = name;
  atlas.texture = BundleJson::Text(json, "texture", owner);
  // A missing list gives an atlas without sprites, while one of another type is an error.
  if (auto it = json.find("sprites"); it != json.end()) {
    if (!it->is_array()) throw JsonError(owner + ": \"sprites\" must be an array");
    for (const auto& s : *it) {
      if (!s.is_object()) throw JsonError(owner + ": sprites are objects");
      Sprite sprite;
      sprite.name = BundleJson::Text(s, "name", owner);
      const std::string where = owner + " sprite " + sprite.name;
      sprite.rect = BundleJson::Floats<4>(s.contains("rect") ? s["rect"] : ordered_json(), where);
      // Without a pivot the sprite keeps its default, the centre (0.5, 0.5).
      if (s.contains("pivot")) sprite.pivot = BundleJson::Floats<2>(s["pivot"], where);
      atlas.sprites.push_back(std::move(sprite));
    }
  }
  return atlas;
}

ordered_json BundleAtlas::ToJson() const {
  ordered_json list = ordered_json::array();
  for (const auto& s : sprites) {
    // Each inner pair starts with a string, so the JSON library builds an object here, not nested
    // arrays.
    list.push_back(
        {{"name", s.name}, {"rect", BundleJson::Array(s.rect)}, {"pivot", BundleJson::Array(s.pivot)}});
  }
  return {{"texture", texture}, {"sprites", std::move(list)}};
}

}  // namespace platform::io
