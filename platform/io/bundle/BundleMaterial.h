// A material as a content bundle holds it: the shader by name, named properties and keywords. Texture
// properties name a texture asset of the same bundle.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/io/Json.h"

namespace platform::io {

struct BundleMaterial {
  struct TextureRef {
    std::string asset;  // name of a texture asset in the same bundle
    bool operator==(const TextureRef&) const = default;
  };
  struct Color {
    std::array<float, 4> rgba{};
    bool operator==(const Color&) const = default;
  };
  using Vector = std::array<float, 4>;
  using Matrix = std::array<float, 16>;  // column-major, as the engine's Matrix4x4 stores it
  using Value = std::variant<float, Color, Vector, Matrix, TextureRef>;

  std::string name;
  std::string shader;
  std::vector<std::pair<std::string, Value>> properties;  // in manifest order
  std::vector<std::string> keywords;
  std::optional<int> renderQueue;

  // Reads the manifest form (see ContentBundle.h) of `json` (its "shader", "properties", "keywords",
  // "renderQueue"); JsonError when the shape is wrong.
  static BundleMaterial FromJson(const ordered_json& json, const std::string& name);
  // The manifest form of the properties, keywords and queue (plus "shader").
  ordered_json ToJson() const;
};

}  // namespace platform::io
