/*
 * Converts a material between its JSON form and BundleMaterial. Each property is an object with a
 * single key naming its kind, and that key selects which alternative of the Value variant is
 * stored; ToJson visits the variant to write the same key back, so the two must change together.
 * Texture properties stay plain names here and are not looked up.
 */
#include "platform/io/bundle/BundleMaterial.h"

#include "platform/io/bundle/BundleJson.h"

namespace platform::io {

BundleMaterial BundleMaterial::FromJson(const ordered_json& json, const std::string& name) {
  const std::string owner = "material \"" + name + "\"";
  BundleMaterial material;
  material.name = name;
  material.shader = BundleJson::Text(json, "shader", owner);
  if (auto it = json.find("properties"); it != json.end()) {
    if (!it->is_object()) throw JsonError(owner + ": \"properties\" must be an object");
    for (const auto& [key, value] : it->items()) {
      const std::string where = owner + " property " + key;
      // Exactly one key: {"color": [1, 0, 0, 1]} passes, while {} or two kinds in one object are
      // refused. It also makes begin() below valid.
      if (!value.is_object() || value.size() != 1) throw JsonError(where + ": one kind and value expected");
      const std::string kind = value.begin().key();
      const ordered_json& v = value.begin().value();
      if (kind == "float" && v.is_number()) {
        material.properties.emplace_back(key, v.get<float>());
      } else if (kind == "color") {
        // The Color wrapper is what tells a colour from a vector in the variant, as both are four
        // floats.
        material.properties.emplace_back(key, Color{BundleJson::Floats<4>(v, where)});
      } else if (kind == "vector") {
        material.properties.emplace_back(key, BundleJson::Floats<4>(v, where));
      } else if (kind == "matrix") {
        material.properties.emplace_back(key, BundleJson::Floats<16>(v, where));
      } else if (kind == "texture" && v.is_string()) {
        material.properties.emplace_back(key, TextureRef{v.get<std::string>()});
      } else {
        throw JsonError(where + ": unknown kind \"" + kind + "\"");
      }
    }
  }
  if (auto it = json.find("keywords"); it != json.end()) {
    if (!it->is_array()) throw JsonError(owner + ": \"keywords\" must be an array");
    for (const auto& k : *it) {
      if (!k.is_string()) throw JsonError(owner + ": keywords are texts");
      material.keywords.push_back(k.get<std::string>());
    }
  }
  // An absent or null queue leaves the optional empty, and ToJson then omits the key.
  if (auto it = json.find("renderQueue"); it != json.end() && !it->is_null()) {
    if (!it->is_number_integer()) throw JsonError(owner + ": \"renderQueue\" must be an integer");
    material.renderQueue = it->get<int>();
  }
  return material;
}

ordered_json BundleMaterial::ToJson() const {
  ordered_json props = ordered_json::object();
  for (const auto& [key, value] : properties) {
    props[key] = std::visit(
        [](const auto& v) -> ordered_json {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) {
            return {{"float", v}};
          } else if constexpr (std::is_same_v<T, Color>) {
            return {{"color", BundleJson::Array(v.rgba)}};
          } else if constexpr (std::is_same_v<T, Vector>) {
            return {{"vector", BundleJson::Array(v)}};
          } else if constexpr (std::is_same_v<T, Matrix>) {
            return {{"matrix", BundleJson::Array(v)}};
          } else {
            return {{"texture", v.asset}};
          }
        },
        value);
  }
  // The name is not part of this form; FromJson likewise takes it as an argument.
  ordered_json out = {{"shader", shader}, {"properties", std::move(props)}, {"keywords", keywords}};
  if (renderQueue) out["renderQueue"] = *renderQueue;
  return out;
}

}  // namespace platform::io
