/*
 * Reads named values from five maps, one for each kind of storage, so one name can hold a float
 * and a texture at once. The getters use find() and not operator[], since a read that created an
 * entry would make the Has checks true, and ShaderPassArgs relies on those to choose between a
 * material's value and the global one.
 */
#include "platform/render/ShaderProperties.h"

#include <algorithm>

namespace platform::render {

float ShaderProperties::GetFloat(const std::string& name) const {
  const auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

ShaderProperties::Vector4 ShaderProperties::GetVector(const std::string& name) const {
  const auto it = vectors_.find(name);
  return it == vectors_.end() ? Vector4() : it->second;
}

ShaderProperties::Color ShaderProperties::GetColor(const std::string& name) const {
  const Vector4 v = GetVector(name);
  return Color(v.x, v.y, v.z, v.w);
}

std::shared_ptr<Texture> ShaderProperties::GetTexture(const std::string& name) const {
  const auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

// With identity as the fallback, multiplying by an unset matrix changes nothing.
ShaderProperties::Matrix4x4 ShaderProperties::GetMatrix(const std::string& name) const {
  const auto it = matrices_.find(name);
  return it == matrices_.end() ? Matrix4x4::identity() : it->second;
}

std::vector<float> ShaderProperties::GetFloatArray(const std::string& name) const {
  const auto it = floatArrays_.find(name);
  return it == floatArrays_.end() ? std::vector<float>{} : it->second;
}

// Tests for entries, not values: a float set to 0 or a null texture still counts.
bool ShaderProperties::Has(const std::string& name) const {
  return floats_.count(name) || vectors_.count(name) || textures_.count(name) || matrices_.count(name) ||
         floatArrays_.count(name);
}

std::vector<std::string> ShaderProperties::Names() const {
  std::vector<std::string> names;
  for (const auto& [k, v] : floats_)
    names.push_back(k);
  for (const auto& [k, v] : vectors_)
    names.push_back(k);
  for (const auto& [k, v] : textures_)
    names.push_back(k);
  for (const auto& [k, v] : matrices_)
    names.push_back(k);
  for (const auto& [k, v] : floatArrays_)
    names.push_back(k);
  // std::unique removes only neighbouring duplicates, so the sort must come first: b, c from one
  // map and a, b from another become a, b, b, c, then a, b, c.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Dropping the textures_ entries also releases this object's share in each texture.
void ShaderProperties::Clear() {
  floats_.clear();
  vectors_.clear();
  textures_.clear();
  matrices_.clear();
  floatArrays_.clear();
}

}  // namespace platform::render
